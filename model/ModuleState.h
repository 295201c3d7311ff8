#pragma once

#include <QString>

// The module states a Tivor-II reports: its GSM module in a "BG" reply ("state,error,level,
// balance") and its Ethernet module in a "BE" reply ("state,error,a,b,c,d"). A field that is
// missing or not a number reads as 0, so an error reply (no fields) reads as zeros.

/// The GSM module as the state screen shows it.
struct TGsmState {
    unsigned State = 0;
    unsigned Error = 0;
    unsigned Level = 0;
    QString Balance; ///< "250.10р", "Не получен", "Ошибка", or "Нет" without one
};

/// The Ethernet module as the state screen shows it.
struct TEthState {
    unsigned State = 0;
    unsigned Error = 0;
    QString IpAddress; ///< the four address fields joined by dots, as the device gives them
};

TGsmState ParseGsmState(const QString &Answer);
TEthState ParseEthState(const QString &Answer);

/// Name of a module state ("Готов"); empty for an unknown one.
QString ModuleStateName(unsigned State);

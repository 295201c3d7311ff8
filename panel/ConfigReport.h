#pragma once

#include "model/ParamNode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

/// Who the hand-over report is about.
struct TReportInfo {
    int DvcType = 0;
    QString Serial;
    QString Firmware;
    QDateTime When;
};

/// The hand-over report as rich text, for the client: first a short summary (the device, its
/// site number, firmware, the zones in use with their names and types, the users with their
/// names, what differs from the factory values), then every section of the tree with its
/// values as shown. Secrets read "****"; a bound key, fob, radio or thermo sensor reads
/// "привязан" or "не привязан", never its code.
QString ConfigReportHtml(const TParamNode &Root, const TReportInfo &Info);

/// A value as the report shows it.
QString ReportValue(const TParamNode &Node);

/// The command names of the values the report shows that the model holds no value of yet.
QStringList ReportNamesToRead(const TParamNode &Root);

/// The report as a PDF file of A4 pages, written whole or not at all.
bool SaveConfigReport(const QString &Path, const TParamNode &Root, const TReportInfo &Info, QString *Error);

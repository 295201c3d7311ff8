#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QSerialPort>

/// How long one wait for more bytes lasts before the overall limit is checked again.
constexpr int kSerialReadSliceMs = 50;

/// Reads from a serial port until the text ends with "\r\n" or WaitMs run out.
inline QByteArray ReadSerialReply(QSerialPort &Port, int WaitMs)
{
    QByteArray Got;
    QElapsedTimer T;
    T.start();
    while (!Got.endsWith("\r\n") && T.elapsed() < WaitMs) {
        if (Port.bytesAvailable() > 0 || Port.waitForReadyRead(kSerialReadSliceMs))
            Got += Port.readAll();
    }
    return Got;
}

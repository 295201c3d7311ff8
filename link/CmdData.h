#pragma once

#include <QMetaType>
#include <QString>

/// One device command and its outcome. A sender fills the request part and emits it;
/// the link that holds the selected device fills the answer part and emits it back.
struct TCmdData {
    QString Cmd;        ///< command code ("R", "W", "V", "GR", "MK", ...)
    QString Prm;        ///< parameter code for "R"/"W", empty for most others
    qint32 Number = 0;  ///< monitoring mode of "M..." commands and their "GR" polls
    qint32 CharId = 0;  ///< Low Energy characteristic number of the parameter
    quint16 Format = 0; ///< Low Energy value layout: size byte, 0x100 binary, 0x200 byte list
    QString Value;      ///< value to write
    QString Answer;     ///< reply value with framing, echo, encryption and OK/ERROR removed
    qint32 Error = 0;   ///< 0 on success, a device error (1-24) or a link error (100-107)
    qint32 Attempt = 0; ///< how many times the command has been sent

    TCmdData() = default;
    explicit TCmdData(const QString &Cmd, const QString &Prm = QString());
};

/// Low Energy value formats (`Format`).
namespace CmdFormat {
constexpr quint16 Text = 0x0000;
constexpr quint16 Byte = 0x0101;
constexpr quint16 Word = 0x0102;
constexpr quint16 Address = 0x0304;
constexpr quint16 BinaryBit = 0x0100;
constexpr quint16 ByteListBit = 0x0200;
constexpr quint16 SizeMask = 0x00FF;
} // namespace CmdFormat

Q_DECLARE_METATYPE(TCmdData)

#pragma once

#include "link/Aes128.h"
#include "link/CmdData.h"
#include "link/DvcSelInfo.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

/// The text protocol of one link thread: request frames, reply processing, packet
/// encryption of the Ramsel and Pelkan, and the probe period. One per link thread; it
/// never touches a port, so the links and the device simulator share it.
class TPacketParser : public QObject {
    Q_OBJECT
public:
    static constexpr int kProbePeriodPollMs = 350;      ///< during a monitoring session
    static constexpr int kProbePeriodIdleMs = 500;      ///< USB, no device selected
    static constexpr int kProbePeriodLinkedMs = 2500;   ///< USB, a device selected
    static constexpr int kProbePeriodBtMs = 60000;      ///< Bluetooth keep-alive

    explicit TPacketParser(bool UsbMode, QObject *Parent = nullptr);
    ~TPacketParser() override;

    const bool UsbMode;    ///< USB link (true) or Bluetooth link (false); picks the probe period
    QElapsedTimer Timer;   ///< time since the last exchange or probe; the link restarts it
    qint32 PollNumber = 0; ///< mode of the open monitoring session; 0 when none

    /// Takes model, password and serial number of the selected device (model 0: none).
    void SetDevice(const TDvcSelInfo &DI);
    qint32 SelectedType() const { return DvcType; }

    /// "#", Cmd, a space (not for the Tivor-II and Nemba-III), the text, "\r". The text is
    /// Prm and Value joined by a space, encrypted for writes to the Ramsel and Pelkan.
    /// Control characters in it become "?" so that no value can end the frame early.
    /// A text link puts it on the wire as DeviceBytes.
    QString BuildFrame(const TCmdData &C) const;

    /// The USB probe's fixed frames, each ended by "\r\n".
    static constexpr char kIdentifyFrame[] = "#V\r\n";
    static constexpr char kSerialFrame[] = "#FR\r\n";
    static constexpr char kKeepAliveFrame[] = "#Y\r\n";
    /// The model (DvcModel) that a reply to kIdentifyFrame names by its first word, exact
    /// and case-sensitive; 0 for none.
    static int IdentifiedModel(const QString &Reply);

    /// Drops one leading "#", trailing control characters and surrounding white space;
    /// every letter, of any script, stays.
    static void CleanReply(QString &Reply);
    /// Removes the echoed request (Prefix = Cmd + Prm) from the reply of a model that
    /// echoes (Tivor-II, Nemba-III); other models' replies are left alone.
    void StripEcho(QString &Reply, const QString &Prefix) const;
    /// Answer of a cleaned, decrypted reply; Error gets 0, or the code of an error reply
    /// (DvcErr::Unspecified when its code word is missing, not a number or 0).
    static QString ParseReply(const QString &Reply, qint32 &Error);
    /// The whole reply road of a text link: empty is LinkErr::NoReply; otherwise clean,
    /// strip the echo, decrypt a "$" reply, parse. Fills Answer and Error of C.
    void ProcessReply(const QString &Reply, TCmdData &C) const;

    /// "$" and the lower-case hexadecimal cipher text of Text, which is enciphered in the
    /// code page of the text links (DeviceBytes), as a clear frame would carry it.
    QString Encrypt(const QString &Text, bool WithSerial);
    /// Plain text (DeviceString) of the hexadecimal after a reply's "$"; "ERROR 104" when it cannot be
    /// decrypted (no whole number of blocks, or a bad checksum).
    QString Decrypt(const QString &Hex, bool WithSerial);

    /// Current probe period, from PollNumber, UsbMode and the selected model.
    int ProbePeriodMs() const;
    /// Whether Timer has run longer than the probe period (or was never started).
    bool ProbeDue() const;
    /// How long until ProbeDue holds; 0 when it does.
    qint64 MsUntilProbeDue() const;
    /// Shortens the Bluetooth keep-alive period, for tests that drive a whole link.
    void SetKeepAlivePeriodMs(int Ms) { KeepAliveMs = Ms; }

private:
    QString encryptText(const QString &Text, bool WithSerial) const;
    QString decryptHex(const QString &Hex, bool WithSerial) const;
    TAes128::TBlock deriveKey(bool WithSerial) const;

    qint32 DvcType = DvcModel::None;
    int KeepAliveMs = kProbePeriodBtMs;
    QString Password;
    QString Number;
    // Scratch of the last message; set up anew for each one.
    mutable TAes128 Cipher;
    mutable TAes128::TBlock Key{};
};

#pragma once

#include <QByteArray>

/// One reply as it comes off a text link, a piece at a time. Bytes before the first "#"
/// are line noise or the tail of an earlier, given-up reply: they are dropped, so neither
/// can pass as (part of) this reply's value. The reply is whole once its line end follows
/// the "#": "\r\n" over USB, a carriage return over classic Bluetooth. Until then it is
/// not a reply at all, however long the line has been quiet.
class TReplyFrame {
public:
    /// The USB reply end; the classic Bluetooth link ends a reply at the carriage return.
    static constexpr char kUsbEnd[] = "\r\n";
    static constexpr char kBtEnd[] = "\r";

    explicit TReplyFrame(const char *LineEnd) : End(LineEnd) {}

    /// Takes the next bytes off the line; true once the reply is whole. Bytes after its
    /// line end belong to no request and are dropped.
    bool Take(const QByteArray &Bytes);
    bool IsWhole() const { return Whole; }
    /// From the "#" on: the whole reply with its line end, or what has come of it so far.
    const QByteArray &Bytes() const { return Buffer; }
    /// Bytes dropped before the "#" so far.
    int Dropped() const { return Skipped; }

private:
    const QByteArray End;
    QByteArray Buffer;
    bool Whole = false;
    int Skipped = 0;
};

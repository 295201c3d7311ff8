/*
 * Joins pieces of a reply until the line end follows "#"; later pieces are then ignored.
 */
#include "link/ReplyFrame.h"

bool TReplyFrame::Take(const QByteArray &Bytes)
{
    if (Whole)
        return true;
    const int Before = Buffer.size();
    Buffer += Bytes;
    // Noise is dropped only while nothing is held, since kept bytes start with "#", so Before
    // stays right.
    if (Buffer.isEmpty() || Buffer.at(0) != '#') {
        const int Start = Buffer.indexOf('#');
        const int Drop = Start < 0 ? Buffer.size() : Start;
        Skipped += Drop;
        Buffer.remove(0, Drop);
        if (Buffer.isEmpty())
            return false;
    }
    // The line end may have begun in the previous piece ("\r" | "\n").
    const int From = qMax(1, Before - End.size() + 1);
    const int At = Buffer.indexOf(End, qMin(From, Buffer.size()));
    if (At < 0)
        return false;
    Buffer.truncate(At + End.size());
    Whole = true;
    return true;
}

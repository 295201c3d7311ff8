#include "params/IPEdit.h"

#include "app/WidgetHelpers.h"
#include "link/DeviceText.h"
#include "model/ValueCodecs.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QTextCharFormat>

namespace {
constexpr int kTextLength = 15;   // four groups of three and three dots
constexpr int kLastPlace = kTextLength - 1;
constexpr uint kMaxOctet = 255;
constexpr int kFirstNamedKey = 0x01000000;   // Qt key codes from here on are not characters
const QChar kBlank = QLatin1Char('_');
const QChar kDot = QLatin1Char('.');
const QColor kTextColour(0x00, 0x00, 0xFF);
const QColor kSeparatorColour(0x96, 0x96, 0x96);

bool IsDotPlace(int p) { return p % 4 == 3; }
int GroupEnd(int p) { return (p & ~3) + 2; }

/// Splits a shown text into its parts, with the blanks read as spaces.
QStringList SplitParts(QString Text)
{
    return Text.replace(kBlank, QLatin1Char(' ')).split(kDot, Qt::KeepEmptyParts);
}
}

TIPEdit::TIPEdit(QWidget *parent) : QLineEdit(parent)
{
    QPalette Pal = palette();
    Pal.setColor(QPalette::All, QPalette::Text, kTextColour);
    setPalette(Pal);
    setInputMethodHints(Qt::ImhDigitsOnly);
    connect(this, &QLineEdit::textEdited, this, &TIPEdit::OnTextEdited);
    SetIPText(QString());
}

void TIPEdit::SetIPText(const QString &text)
{
    const QStringList Parts = SplitParts(text);
    QStringList Groups;
    bool AllZero = true;
    for (int i = 0; i < 4; ++i) {
        quint64 Octet = 0;
        if (i >= Parts.size() || !ReadAsciiNumber(Parts.at(i).trimmed(), Octet) || Octet > kMaxOctet)
            Octet = 0;
        AllZero = AllZero && Octet == 0;
        Groups << QString::number(Octet).leftJustified(3, kBlank);
    }
    setText(AllZero ? QStringLiteral("___.___.___.___") : Groups.join(kDot));
    setCursorPosition(0);
    ColourSeparators();
}

QString TIPEdit::IPText()
{
    const QString Address = IpFromEditText(text());
    if (Address.isEmpty())
        MarkValid(false);
    return Address;
}

void TIPEdit::OnTextEdited(const QString &text)
{
    // Pasted or otherwise edited text is brought back into the pattern.
    SetIPText(text);
    MarkValid(true);
}

void TIPEdit::keyPressEvent(QKeyEvent *e)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const int Key = e->key();
    const int p = cursorPosition();
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        TypeDigit(p, QLatin1Char(static_cast<char>('0' + (Key - Qt::Key_0))));
    else if (Key == Qt::Key_Backspace)
        Erase(p);
    else if (Key == Qt::Key_Delete)
        DeleteAt(p);
    else if (Key >= kFirstNamedKey) {
        QLineEdit::keyPressEvent(e);
        return;
    } else
        TypeChar(p, QChar());
    e->accept();
}

void TIPEdit::inputMethodEvent(QInputMethodEvent *e)
{
    // On-screen keyboards commit what is typed instead of sending keys. A single character, or
    // the erasing of the one before the cursor, is handled as its key would be, so that typing
    // on a phone fills the groups as a keyboard does; anything longer is formatted as an edit.
    const QString Commit = e->commitString();
    const bool Plain = !isReadOnly() && e->preeditString().isEmpty() && e->attributes().isEmpty();
    if (Plain && e->replacementLength() == 0 && Commit.size() == 1) {
        TypeChar(cursorPosition(), Commit.at(0));
        e->accept();
        return;
    }
    if (Plain && Commit.isEmpty() && e->replacementStart() == -1 && e->replacementLength() == 1) {
        Erase(cursorPosition());
        e->accept();
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

void TIPEdit::TypeChar(int p, QChar C)
{
    if (IsAsciiDigit(C)) {
        TypeDigit(p, C);
        return;
    }
    // Anything else typed (a dot, a letter) moves on to the next group.
    if (p <= kLastPlace)
        setCursorPosition(qMin((p | 3) + 1, kTextLength));
    // Recolouring also ends any composition a keyboard had left on show.
    ColourSeparators();
}

void TIPEdit::TypeDigit(int p, QChar Digit)
{
    if (text().length() != kTextLength)
        SetIPText(text());
    QString T = text();
    if (p <= kLastPlace) {
        // A digit typed on a dot goes into the next group; the dots stay where they are.
        if (IsDotPlace(p))
            ++p;
        T[p] = Digit;
        for (int i = p + 1; i <= GroupEnd(p); ++i)
            T[i] = kBlank;
        const int Next = p + 1 < kTextLength && T.at(p + 1) == kDot ? p + 2 : p + 1;
        ShowEdited(T, Next);
        return;
    }
    ShowEdited(T, p);
}

void TIPEdit::Erase(int p)
{
    QString T = text();
    if (p <= 0) {
        ShowEdited(T, p);
        return;
    }
    // From the start of a group the cursor only steps back onto the dot.
    if (p % 4 != 0 && p - 1 < T.length())
        T[p - 1] = kBlank;
    ShowEdited(T, p - 1);
}

void TIPEdit::DeleteAt(int p)
{
    QString T = text();
    if (p <= kLastPlace && T.length() == kTextLength && T.at(p) != kDot) {
        const int End = GroupEnd(p);
        for (int i = p; i < End; ++i)
            T[i] = T.at(i + 1);
        T[End] = kBlank;
    }
    ShowEdited(T, p);
}

void TIPEdit::ShowEdited(const QString &Text, int Cursor)
{
    if (Text != text())
        setText(Text);
    setCursorPosition(Cursor);
    MarkValid(true);
    ColourSeparators();
}

void TIPEdit::ColourSeparators()
{
    // The dots and blanks are drawn grey through the input-method formats, the only per-character
    // colouring a line edit offers; the preedit stays empty, so the text is not touched.
    const QString T = text();
    const int Cursor = cursorPosition();
    QTextCharFormat Grey;
    Grey.setForeground(QBrush(kSeparatorColour));
    QList<QInputMethodEvent::Attribute> Attributes;
    for (int i = 0; i < T.length(); ++i) {
        if (T.at(i) == kDot || T.at(i) == kBlank)
            Attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, i - Cursor, 1, Grey);
    }
    QInputMethodEvent Event(QString(), Attributes);
    QCoreApplication::sendEvent(this, &Event);
}

void TIPEdit::MarkValid(bool Valid)
{
    SetBackgroundColour(this, Valid ? QColor(Qt::white) : InvalidInputColour);
}

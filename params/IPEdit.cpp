#include "params/IPEdit.h"

#include "link/DeviceText.h"
#include "model/ValueCodecs.h"
#include "ui/WidgetHelpers.h"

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

bool isDotPlace(int Pos) { return Pos % 4 == 3; }
int groupEnd(int Pos) { return (Pos & ~3) + 2; }

/// Splits a shown text into its parts, with the blanks read as spaces.
QStringList splitParts(QString Text)
{
    return Text.replace(kBlank, QLatin1Char(' ')).split(kDot, Qt::KeepEmptyParts);
}
} // namespace

TIPEdit::TIPEdit(QWidget *Parent) : QLineEdit(Parent)
{
    QPalette Pal = palette();
    Pal.setColor(QPalette::All, QPalette::Text, kTextColour);
    setPalette(Pal);
    setInputMethodHints(Qt::ImhDigitsOnly);
    connect(this, &QLineEdit::textEdited, this, &TIPEdit::OnTextEdited);
    SetIPText(QString());
}

void TIPEdit::SetIPText(const QString &Text)
{
    const QStringList Parts = splitParts(Text);
    QStringList Groups;
    bool AllZero = true;
    for (int I = 0; I < 4; ++I) {
        quint64 Octet = 0;
        if (I >= Parts.size() || !ReadAsciiNumber(Parts.at(I).trimmed(), Octet) || Octet > kMaxOctet)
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

void TIPEdit::keyPressEvent(QKeyEvent *E)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(E);
        return;
    }
    const int Key = E->key();
    const int Pos = cursorPosition();
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        TypeDigit(Pos, QLatin1Char(static_cast<char>('0' + (Key - Qt::Key_0))));
    else if (Key == Qt::Key_Backspace)
        Erase(Pos);
    else if (Key == Qt::Key_Delete)
        DeleteAt(Pos);
    else if (Key >= kFirstNamedKey) {
        QLineEdit::keyPressEvent(E);
        return;
    } else
        TypeChar(Pos, QChar());
    E->accept();
}

void TIPEdit::inputMethodEvent(QInputMethodEvent *E)
{
    // On-screen keyboards commit what is typed instead of sending keys. A single character, or
    // the erasing of the one before the cursor, is handled as its key would be, so that typing
    // on a phone fills the groups as a keyboard does; anything longer is formatted as an edit.
    const QString Commit = E->commitString();
    const bool Plain = !isReadOnly() && E->preeditString().isEmpty() && E->attributes().isEmpty();
    if (Plain && E->replacementLength() == 0 && Commit.size() == 1) {
        TypeChar(cursorPosition(), Commit.at(0));
        E->accept();
        return;
    }
    if (Plain && Commit.isEmpty() && E->replacementStart() == -1 && E->replacementLength() == 1) {
        Erase(cursorPosition());
        E->accept();
        return;
    }
    QLineEdit::inputMethodEvent(E);
}

void TIPEdit::TypeChar(int Pos, QChar C)
{
    if (IsAsciiDigit(C)) {
        TypeDigit(Pos, C);
        return;
    }
    // Anything else typed (a dot, a letter) moves on to the next group.
    if (Pos <= kLastPlace)
        setCursorPosition(qMin((Pos | 3) + 1, kTextLength));
    // Recolouring also ends any composition a keyboard had left on show.
    ColourSeparators();
}

void TIPEdit::TypeDigit(int Pos, QChar Digit)
{
    if (text().length() != kTextLength)
        SetIPText(text());
    QString T = text();
    if (Pos <= kLastPlace) {
        // A digit typed on a dot goes into the next group; the dots stay where they are.
        if (isDotPlace(Pos))
            ++Pos;
        T[Pos] = Digit;
        for (int I = Pos + 1; I <= groupEnd(Pos); ++I)
            T[I] = kBlank;
        const int Next = Pos + 1 < kTextLength && T.at(Pos + 1) == kDot ? Pos + 2 : Pos + 1;
        ShowEdited(T, Next);
        return;
    }
    ShowEdited(T, Pos);
}

void TIPEdit::Erase(int Pos)
{
    QString T = text();
    if (Pos <= 0) {
        ShowEdited(T, Pos);
        return;
    }
    // From the start of a group the cursor only steps back onto the dot.
    if (Pos % 4 != 0 && Pos - 1 < T.length())
        T[Pos - 1] = kBlank;
    ShowEdited(T, Pos - 1);
}

void TIPEdit::DeleteAt(int Pos)
{
    QString T = text();
    if (Pos <= kLastPlace && T.length() == kTextLength && T.at(Pos) != kDot) {
        const int End = groupEnd(Pos);
        for (int I = Pos; I < End; ++I)
            T[I] = T.at(I + 1);
        T[End] = kBlank;
    }
    ShowEdited(T, Pos);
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
    for (int I = 0; I < T.length(); ++I) {
        if (T.at(I) == kDot || T.at(I) == kBlank)
            Attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, I - Cursor, 1, Grey);
    }
    QInputMethodEvent Event(QString(), Attributes);
    QCoreApplication::sendEvent(this, &Event);
}

void TIPEdit::MarkValid(bool Valid)
{
    SetBackgroundColour(this, Valid ? QColor(Qt::white) : InvalidInputColour);
}

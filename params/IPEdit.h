#pragma once

#include <QLineEdit>
#include <QString>

/// Line edit for an IPv4 address typed digit by digit into the fixed pattern "___.___.___.___":
/// four three-place groups, places without a digit hold "_".
class TIPEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TIPEdit(QWidget *Parent = nullptr);

    /// Shows an address; parts that do not read as 0 to 255 show as 0.
    void SetIPText(const QString &Text);
    /// The address in dotted decimal, or empty (and the edit marked invalid) when the text is
    /// not four numbers 0 to 255.
    QString IPText();

public slots:
    void OnTextEdited(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *E) override;
    void inputMethodEvent(QInputMethodEvent *E) override;

private:
    void TypeChar(int Pos, QChar C);
    void TypeDigit(int Pos, QChar Digit);
    void Erase(int Pos);
    void DeleteAt(int Pos);
    void ShowEdited(const QString &Text, int Cursor);
    void ColourSeparators();
    void MarkValid(bool Valid);
};

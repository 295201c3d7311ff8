#pragma once

#include <QLineEdit>
#include <QString>

/// Line edit for an IPv4 address typed digit by digit into the fixed pattern "___.___.___.___":
/// four three-place groups, places without a digit hold "_".
class TIPEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TIPEdit(QWidget *parent = nullptr);

    /// Shows an address; parts that do not read as 0 to 255 show as 0.
    void SetIPText(const QString &text);
    /// The address in dotted decimal, or empty (and the edit marked invalid) when the text is
    /// not four numbers 0 to 255.
    QString IPText();

public slots:
    void OnTextEdited(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    void TypeChar(int p, QChar C);
    void TypeDigit(int p, QChar Digit);
    void Erase(int p);
    void DeleteAt(int p);
    void ShowEdited(const QString &Text, int Cursor);
    void ColourSeparators();
    void MarkValid(bool Valid);
};

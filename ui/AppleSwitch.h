#pragma once

#include <QCheckBox>
#include <QString>
#include <QStringList>

/// On/off switch that shows the text of its current state left of the indicator. The indicator
/// images and size come from the application style sheet.
class TAppleSwitch : public QCheckBox
{
    Q_OBJECT

public:
    /// Texts: entry 0 is shown when off, entry 1 when on; with fewer than two both are empty.
    TAppleSwitch(QWidget *Parent, const QStringList &Texts);

    void SetOn(bool On);
    bool IsOn() const;

public slots:
    void OnStateChanged(int Stat);
    void OnClicked(bool);
    void OnClicked();

private:
    void ShowStateText();

    QString OffText;
    QString OnText;
};

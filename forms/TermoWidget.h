#pragma once

#include "link/CmdData.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

/// Binds one of the wired 1-Wire thermo sensors to a numbered slot: lists the connected
/// sensors no slot holds yet and writes the chosen one's code into the slot's parameter.
class TTermoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TTermoWidget(QWidget *parent = nullptr);

    /// Asks the device for its sensors ("TS") to bind one to the slot.
    void Start(QString Number);
    void Stop();

signals:
    void SignSendCmd(TCmdData C);
    void SignBack();

public slots:
    void OnCmdResult(TCmdData C);
    void OnClicked(bool checked);
    void OnSaveClick();

private:
    int selectedIndex() const;

    QString Number;
    QStringList Codes;
    bool Pending = false;
    QLabel *Title;
    QLabel *Message;
    QVBoxLayout *Radios;
    QPushButton *BindButton;
};

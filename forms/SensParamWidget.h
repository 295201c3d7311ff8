#pragma once

#include "link/CmdData.h"
#include "model/MonitoringReplies.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

/// The radio sensor bound to a zone: its report from the status messages the device relays,
/// and, while its binding jumper is set, its own options, written back to it on save.
class TSensParamWidget : public QWidget
{
    Q_OBJECT

public:
    /// Form states.
    enum TState : int { Idle = 0, Waiting = 1, Shown = 2, Writing = 3 };

    explicit TSensParamWidget(QWidget *parent = nullptr);

    /// Starts watching the sensor of the zone ("MP").
    void Start(QString Number);
    /// Leaves the sensor's mode ("MS").
    void Stop();

    int State() const { return FormState; }

signals:
    void SignSendCmd(TCmdData C);
    void SignBack();

public slots:
    void OnCmdResult(TCmdData C);
    void OnSelLinkActivated(QString link);
    void OnSelectFinish(bool ok, int val);
    void OnSaveClick();

private:
    void onStatus(const TSensorStatus &S);
    void setTitleBody(const QString &Body);
    void rebuildOptions();
    void fillOptions();
    void addOptionRow(int I, const QStringList &Option);
    void addSeparator();
    QString valueText(int I) const;
    void requestStatus();
    QWidget *dialogParent();

    int FormState = Idle;
    QString Zone;
    TSensorStatus Sensor;
    int Editing = -1;
    QLabel *Title;
    QLabel *Waiter;
    QVBoxLayout *Options;
    QPushButton *SaveButton;
};

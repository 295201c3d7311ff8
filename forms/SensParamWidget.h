#pragma once

#include "link/CmdData.h"
#include "model/MonitoringReplies.h"
#include "model/ParamChange.h"

#include <QList>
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
    /// What a write of the options changes once the device confirms it (for the history).
    void SignChangeSent(TCmdData C, QList<TParamChange> Changes);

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
    /// The options whose value differs between the two lists, as "Мощность: -3дБ" each.
    QString optionsText(const QList<int> &Values, const QList<int> &Other) const;
    void requestStatus();
    QWidget *dialogParent();

    int FormState = Idle;
    QString Zone;
    TSensorStatus Sensor;
    QList<int> Reported; ///< the options as the sensor last reported them
    int Editing = -1;
    QLabel *Title;
    QLabel *Waiter;
    QVBoxLayout *Options;
    QPushButton *SaveButton;
};

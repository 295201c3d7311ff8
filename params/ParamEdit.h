#pragma once

#include "link/CmdData.h"
#include "link/LinkTypes.h"
#include "model/ParamEditItem.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSignalMapper;
class QVBoxLayout;
class TDvcParamsModel;

/// The editor of one row of the parameter tree: one input (or a small group of them) per
/// editor item of the row, and "Сохранить", which checks every input and hands the values to
/// the model, which writes them to the device. Binding and WiFi buttons lead on to the
/// sub-screens through signals the parameters screen routes.
class TParamEdit : public QWidget
{
    Q_OBJECT

public:
    /// Area: the scroll area the editor lives in, which the selection dialog and the screen
    /// shadow cover.
    TParamEdit(QWidget *Area, TDvcParamsModel *Model);

    /// Builds the editor for a row.
    void StartEdit(const QModelIndex &Index);
    /// Removes every input, the selection dialog and the screen shadow.
    void ClearEdit();

    const QList<TParamEditItem> &EditItems() const { return Items; }
    /// The input tagged with that "PropParamName", or null.
    QWidget *FindInput(const QString &Name) const;
    /// The "PropParamName" of item i's input ("P3").
    static QString InputName(int i);
    /// Whether a device is connected (else a file is shown as one): binding and the WiFi
    /// actions need one, and are shown disabled with the reason without it.
    void SetLiveDevice(bool Live);
    /// Why an input is disabled when no device is connected.
    static QString LiveOnlyReason();

signals:
    void SignBack();
    void SignStartWaitForm(QString USBCm, QString Number);
    void SignStartPoolsForm(TPollsMode WM);
    void SignSendCmd(TCmdData C);

public slots:
    void OnSaveClick();
    void OnSelLinkActivated(QString link);
    void OnSelectFinish(bool ok, int idx);
    void OnEdited(QObject *Edit);
    void OnMappedButtonString(QString ST);
    void OnClearKeyClick();
    void OnWiFiNetsClick();
    void OnWiFiClearClick();
    void OnWPSClick();

private:
    /// The editor's row unit (the screen's control size) and the window width.
    static int RowUnit();
    static int WindowWidth();
    /// Keyboard focus once the editor is built: the first item's field when it is typed into.
    void focusFirst(QWidget *Typed);

    // Building (ParamEditBuild.cpp).
    void buildItem(int i);
    void addHint(const QString &Hint);
    void addSeparator();
    QLabel *caption(const QString &Label);
    QBoxLayout *addLayout(QBoxLayout *Layout, QBoxLayout *Into);
    QBoxLayout *addRow();
    QBoxLayout *addCaptionRow(const QString &Label);
    QLabel *addGroupCaption(QBoxLayout *Group);
    void tagInput(QWidget *Input, int i);
    void buildNumber(int i);
    void buildChoice(int i);
    void buildSwitch(int i);
    void buildBitSet(int i);
    void buildTextEdit(int i);
    void buildAddress(int i);
    void buildBinding(int i);
    /// Shows the binding's value in its caption and buttons.
    void showBinding(int i);
    void onRefresh(const QModelIndex &Changed);
    /// Sends a command that changes the device but no row, kept in the history as ChangeCmd.
    void sendAction(const TCmdData &C, const QString &ChangeCmd);
    void buildWiFi(int i);
    QLineEdit *lineEdit(int i);
    QPushButton *button(const QString &Text, const QString &Name);
    /// Disables a button that needs a connected device, saying why.
    void liveOnly(QPushButton *B);
    void addLiveOnlyReason(QBoxLayout *Group);
    QString choiceLink(int i) const;

    // Saving (ParamEditSave.cpp).
    /// Whether the device can be sent every typed text; if not, the first text it cannot
    /// take is marked, the message names the characters, and nothing is written.
    bool textsCarried();
    bool SaveValues();
    bool saveItem(int &i);
    bool saveText(int i);
    bool saveList(int &i);
    QString readValue(int i);
    bool setValue(const TParamEditItem &Item, const QString &Value);

    QWidget *Area;
    TDvcParamsModel *Model;
    QVBoxLayout *Content;
    QLabel *Title;
    QList<TParamEditItem> Items;
    int PendingChoice = -1;
    QPersistentModelIndex Index;
    QString Number;
    QSignalMapper *EditMapper = nullptr;
    QSignalMapper *ButtonMapper = nullptr;
    bool LiveDevice = true;
};

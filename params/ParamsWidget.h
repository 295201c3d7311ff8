#pragma once

#include "forms/SensParamWidget.h"
#include "forms/TermoWidget.h"
#include "forms/WaitLinkWiget.h"
#include "link/LinkTypes.h"
#include "params/PollsWidget.h"
#include "params/WiFiWidget.h"

#include <QString>
#include <QWidget>

class QScrollArea;
class QStackedLayout;
class TDvcParamsModel;
class TLinkHub;
class TParamEdit;
class TViewParamWidget;

/// The parameters screen of the device panel: the parameter tree, the editor of one row and
/// the sub-screens the editor opens, one page each. Every sub-page returns straight to the
/// tree.
class TParamsWidget : public QWidget
{
    Q_OBJECT

public:
    /// Pages of the stack, in order.
    enum TPage : int {
        // Pages also travel as plain int (CurrentPage, stopPage), so a value has to match the
        // position of its page in the stack. A page put in the middle renumbers those after it.
        TreePage = 0,
        EditPage = 1,
        WaitLinkPage = 2,
        WiFiPage = 3,
        PollsPage = 4,
        SensParamPage = 5,
        TermoPage = 6,
    };

    /// Hub: the links the editor and the sub-screens talk to the device through.
    TParamsWidget(TLinkHub &Hub, TDvcParamsModel *Model, QWidget *Parent = nullptr);

    int CurrentPage() const;
    TViewParamWidget *View() const { return Tree; }
    TParamEdit *Editor() const { return Edit; }
    QScrollArea *EditArea() const { return Area; }
    TWaitLinkWiget *WaitLinkScreen() const { return WaitLink; }
    TWiFiWidget *WiFiScreen() const { return WiFi; }
    TPollsWidget *PollsScreen() const { return Polls; }
    TSensParamWidget *SensParamScreen() const { return SensParam; }
    TTermoWidget *TermoScreen() const { return Termo; }

signals:
    void SignSetSysMenu(TSysMenuMode SM);

public slots:
    void OnStartEdit();
    void OnStartWaitForm(QString USBCm, QString Number);
    void OnStartPollsForm(TPollsMode PM);
    void OnBack();

protected:
    void showEvent(QShowEvent *E) override;

private:
    void createEditPage();
    void createSubScreens();
    void connectLinks(TLinkHub &Hub);
    void stopPage(int Page);
    void onModelReset();
    /// A file shown as the device: what needs a live one is not started.
    bool offline() const;

    TDvcParamsModel *Model;
    TLinkHub &Hub;
    QStackedLayout *Stack;
    TViewParamWidget *Tree;
    QScrollArea *Area = nullptr;
    TParamEdit *Edit = nullptr;
    TWaitLinkWiget *WaitLink = nullptr;
    TWiFiWidget *WiFi = nullptr;
    TPollsWidget *Polls = nullptr;
    TSensParamWidget *SensParam = nullptr;
    TTermoWidget *Termo = nullptr;
};

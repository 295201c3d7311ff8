#pragma once

#include "link/LinkHub.h"
#include "model/DvcParamsModel.h"
#include "params/ParamDelegate.h"
#include "params/ParamEdit.h"
#include "params/ParamsWidget.h"
#include "params/SelectedParamFrame.h"
#include "params/ViewParamWidget.h"
#include "tests/support/ParamResponder.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestScreen.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QAbstractButton>
#include <QStringList>
#include <QTreeView>
#include <QtTest>

// Driving the parameters screen as an installer does: finding rows by their captions and
// pressing the parts of a row and the summary panel.

/// The row with these captions from the top (Zone rows as "Зона 1"), or an invalid index.
inline QModelIndex RowAt(const QAbstractItemModel &Model, const QStringList &Path)
{
    QModelIndex Parent;
    for (const QString &Caption : Path) {
        QModelIndex Found;
        for (int r = 0; r < Model.rowCount(Parent) && !Found.isValid(); ++r) {
            const QModelIndex I = Model.index(r, 0, Parent);
            if (I.data(Qt::DisplayRole).toString() == Caption)
                Found = I;
        }
        if (!Found.isValid())
            return QModelIndex();
        Parent = Found;
    }
    return Parent;
}

/// Longer than the tree's animation of an opening or closing folder.
constexpr int kTreeAnimationMs = 400;

/// Where a press lands on a row.
enum class TRowSpot { ExpandStrip, Middle, Arrow };

/// Presses and releases the mouse on a row of the tree, scrolled into view first.
inline void PressRow(QTreeView *Tree, const QModelIndex &Index, TRowSpot Spot)
{
    Tree->scrollTo(Index);
    const QRect r = Tree->visualRect(Index);
    QPoint At = r.center();
    if (Spot == TRowSpot::ExpandStrip)
        At.setX(r.left() + r.height() / 4);
    else if (Spot == TRowSpot::Arrow)
        At.setX(r.left() + r.width() - r.height() / 2);
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, At);
}

/// Sends a mouse event with the left button held to a widget.
inline void SendMouse(QWidget *W, QEvent::Type Type, const QPoint &At)
{
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent E(Type, At, W->mapToGlobal(At), Qt::LeftButton, Held, Qt::NoModifier);
    QApplication::sendEvent(W, &E);
}

/// Taps the summary panel.
inline void TapFrame(TSelectedParamFrame *Frame)
{
    SendMouse(Frame, QEvent::MouseButtonPress, Frame->rect().center());
    SendMouse(Frame, QEvent::MouseButtonRelease, Frame->rect().center());
}

/// The texts of the widget's labels, in the order they were made (a sub-screen's title first).
inline QStringList LabelTexts(const QWidget *W)
{
    QStringList Texts;
    for (const QLabel *L : W->findChildren<QLabel *>())
        Texts << L->text();
    return Texts;
}

/// The texts of the summary panel's labels, top to bottom: title, labels, values.
inline QStringList FrameTexts(const TSelectedParamFrame *Frame)
{
    return LabelTexts(Frame);
}

/// The visible button of the widget with that text, or null.
inline QAbstractButton *VisibleButton(const QWidget *W, const QString &Text)
{
    for (QAbstractButton *B : W->findChildren<QAbstractButton *>())
        if (B->text() == Text && !B->isHidden())
            return B;
    return nullptr;
}

/// Makes a row current, as a tap on its middle does, and waits until its values are there.
inline bool SelectReadyRow(TParamsWidget &Screen, const QModelIndex &Row, int TimeoutMs = 5000)
{
    QTreeView *Tree = Screen.View()->Tree();
    bool Opened = false;
    for (QModelIndex P = Row.parent(); P.isValid(); P = P.parent()) {
        Opened = Opened || !Tree->isExpanded(P);
        Tree->expand(P);
    }
    Tree->setCurrentIndex(Row);
    QElapsedTimer Clock;
    Clock.start();
    while (!Row.data(ReadyRole).toBool() && !Clock.hasExpired(TimeoutMs))
        QTest::qWait(5);
    // The tree takes no presses while it animates an opening folder.
    if (Opened)
        QTest::qWait(kTreeAnimationMs);
    return Row.data(ReadyRole).toBool();
}

/// Opens the editor of a row through the summary panel; false when it did not open.
inline bool OpenRow(TParamsWidget &Screen, const QModelIndex &Row, int TimeoutMs = 5000)
{
    if (!SelectReadyRow(Screen, Row, TimeoutMs))
        return false;
    TapFrame(Screen.View()->Frame());
    // The editor's new inputs are shown once the event loop runs.
    QCoreApplication::processEvents();
    return Screen.CurrentPage() == TParamsWidget::EditPage;
}

/// The parameters screen, shown at the size of the desktop window, on a model of a schema
/// file whose values a responder answers from its store.
struct TParamsRig {
    TScreenParams Params{DesktopScreenFacts()};
    TSoundRecorder *Recorder = new TSoundRecorder;
    TSound Player{Recorder};
    TDvcParamsModel Model;
    TParamResponder Device{&Model};
    TLinkHub Hub; ///< without links: the responder plays the device
    TParamsWidget Screen{Hub, &Model};

    TParamsRig(const QString &SchemaFile, const QHash<QString, QString> &Store, int DvcType = DvcModel::Pelkan)
    {
        Model.LoadSchemaFromFile(DvcType, SchemaFile);
        Device.Store = Store;
        Screen.resize(Params.WinSize);
        Screen.show();
    }
    ~TParamsRig() { FlushDeletions(); }

    QTreeView *Tree() const { return Screen.View()->Tree(); }
    TSelectedParamFrame *Frame() const { return Screen.View()->Frame(); }
    QModelIndex Row(const QStringList &Path) const { return RowAt(Model, Path); }
};

/// Opens the editor of the row at the path of captions; null when it did not open.
inline TParamEdit *OpenRowAt(TParamsWidget &Screen, const QStringList &Path, int TimeoutMs = 5000)
{
    const QModelIndex Row = RowAt(*DvcParamsModel, Path);
    if (!Row.isValid() || !OpenRow(Screen, Row, TimeoutMs))
        return nullptr;
    return Screen.Editor();
}

/// The layout, at any depth below L, that holds the widget itself; null when none does.
inline QLayout *LayoutHolding(QLayout *L, const QWidget *W)
{
    for (int I = 0; L && I < L->count(); ++I) {
        QLayoutItem *Item = L->itemAt(I);
        if (Item->widget() == W)
            return L;
        if (QLayout *Found = LayoutHolding(Item->layout(), W))
            return Found;
    }
    return nullptr;
}

/// A button of the binding group of the editor item with that parameter code: the one with
/// the text in the row of the group's erase button.
inline QAbstractButton *BindingButton(TParamEdit *Edit, const QString &USBName, const QString &Text)
{
    int Item = -1;
    for (int I = 0; I < Edit->EditItems().size(); ++I)
        if (Edit->EditItems().at(I).USBName == USBName)
            Item = I;
    QWidget *Erase = Edit->FindInput(QStringLiteral("P%1").arg(Item));
    QLayout *Row = Erase ? LayoutHolding(Edit->layout(), Erase) : nullptr;
    for (int I = 0; Row && I < Row->count(); ++I) {
        auto *B = qobject_cast<QAbstractButton *>(Row->itemAt(I)->widget());
        if (B && B->text() == Text)
            return B;
    }
    return nullptr;
}

/*
 * Lets screens be worked from the keyboard. It walks a widget's layouts to list the focusable
 * controls in layout order; the tab chain, the first control and the cycling within a card all
 * rest on that list, the last two leaving out hidden and disabled controls. Beside this it
 * recognises the back and activate keys and marks widgets through dynamic properties.
 */
#include "ui/KeyFocus.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

namespace {

const char *const kKeyLinkProp = "KeyLink";
const char *const kKeyControlProp = "KeyControl";

void collect(QWidget *W, QList<QWidget *> &Out);

void collect(QLayout *L, QList<QWidget *> &Out)
{
    // L is null for a widget without a layout, which then adds nothing; spacers are neither widget
    // nor layout and are passed over.
    for (int I = 0; L && I < L->count(); ++I) {
        QLayoutItem *Item = L->itemAt(I);
        if (QWidget *W = Item->widget())
            collect(W, Out);
        else if (QLayout *Nested = Item->layout())
            collect(Nested, Out);
    }
}

void collect(QWidget *W, QList<QWidget *> &Out)
{
    // A scroll area only frames its page: its controls are the stops.
    if (auto *Area = qobject_cast<QScrollArea *>(W)) {
        if (Area->widget())
            collect(Area->widget(), Out);
        return;
    }
    // A control that takes Tab is one stop and is not searched further, so its inner widgets add
    // none. Others are entered through their layout only; children placed outside a layout are not
    // found.
    if (W->focusPolicy() & Qt::TabFocus) {
        Out << W;
        return;
    }
    collect(W->layout(), Out);
}

/// The controls inside the widget in reading order.
QList<QWidget *> controlsOf(QWidget *Root)
{
    QList<QWidget *> Out;
    if (Root)
        collect(Root->layout(), Out);
    return Out;
}

/// Shown inside the root, or about to be: widgets just put into a shown layout appear once
/// the event loop runs, and only hidden ones (another page, a hidden button) stay away.
bool shownIn(const QWidget *W, const QWidget *Root)
{
    // Root itself is not tested, so a page can be searched while still hidden. A widget outside
    // Root climbs to null and fails the final comparison.
    for (; W && W != Root; W = W->parentWidget())
        if (W->testAttribute(Qt::WA_WState_ExplicitShowHide) && W->testAttribute(Qt::WA_WState_Hidden))
            return false;
    return W == Root;
}

bool takesFocusNow(const QWidget *W, const QWidget *Root)
{
    return shownIn(W, Root) && W->isEnabled() && (W->focusPolicy() & Qt::TabFocus);
}

QList<QWidget *> reachable(QWidget *Root)
{
    QList<QWidget *> Now;
    for (QWidget *W : controlsOf(Root))
        if (takesFocusNow(W, Root))
            Now << W;
    return Now;
}

} // namespace

QColor FocusColour()
{
    return QColor(0x1E, 0x5A, 0xC8);
}

bool IsBackKey(const QKeyEvent *E)
{
    if (E == nullptr)
        return false;
    const Qt::KeyboardModifiers Mods = E->modifiers() & ~Qt::KeypadModifier;
    return (E->key() == Qt::Key_Escape && Mods == Qt::NoModifier) || E->matches(QKeySequence::Back);
}

bool IsActivateKey(const QKeyEvent *E)
{
    // Enter on the numeric pad carries KeypadModifier, so that one is masked out; with Ctrl, Shift
    // or Alt held the key does not count.
    if (E == nullptr || (E->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int K = E->key();
    return K == Qt::Key_Return || K == Qt::Key_Enter || K == Qt::Key_Space;
}

QAction *AddBackKeys(QWidget *Screen)
{
    auto *Back = new QAction(QStringLiteral("Назад"), Screen);
    Back->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)});
    Back->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Screen->addAction(Back);
    return Back;
}

bool ClaimBackKeys(QEvent *E)
{
    if (E->type() != QEvent::ShortcutOverride || !IsBackKey(static_cast<QKeyEvent *>(E)))
        return false;
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // firing a shortcut such as the one from AddBackKeys().
    E->accept();
    return true;
}

void MakeKeyLink(QLabel *L)
{
    // The label's own keyboard links would be a second stop inside it; the label is the one.
    L->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Has to follow the interaction flags, because QLabel resets its focus policy when those are
    // set.
    L->setFocusPolicy(Qt::StrongFocus);
    L->setProperty(kKeyLinkProp, true);
    MarkKeyControl(L);
}

void MarkKeyControl(QWidget *W)
{
    W->setProperty(kKeyControlProp, true);
}

bool IsKeyLink(const QWidget *W)
{
    return W && W->property(kKeyLinkProp).toBool();
}

QString FirstLinkTarget(const QString &RichText)
{
    QTextDocument Doc;
    Doc.setHtml(RichText);
    for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
        for (QTextBlock::iterator It = B.begin(); !It.atEnd(); ++It) {
            const QTextCharFormat F = It.fragment().charFormat();
            if (F.isAnchor() && !F.anchorHref().isEmpty())
                return F.anchorHref();
        }
    }
    return QString();
}

void ChainTabOrder(QWidget *Root)
{
    // Hidden and disabled controls are chained as well, so the order holds once they become
    // usable.
    const QList<QWidget *> Stops = controlsOf(Root);
    for (int I = 1; I < Stops.size(); ++I)
        QWidget::setTabOrder(Stops.at(I - 1), Stops.at(I));
}

bool HoldsFocus(const QWidget *W)
{
    const QWidget *F = QApplication::focusWidget();
    // isAncestorOf() is false for the widget itself, hence the separate comparison.
    return W && F && (F == W || W->isAncestorOf(F));
}

QWidget *FirstControl(QWidget *Page)
{
    const QList<QWidget *> Now = reachable(Page);
    return Now.isEmpty() ? nullptr : Now.first();
}

void FocusFirstControl(QWidget *Page)
{
    if (Page == nullptr)
        return;
    QWidget *First = FirstControl(Page);
    (First ? First : Page)->setFocus(Qt::OtherFocusReason);
}

bool CycleFocusWithin(QWidget *Card, bool Next)
{
    const QList<QWidget *> Now = reachable(Card);
    if (Now.isEmpty())
        return false;
    // The index is -1 when the focus is elsewhere, and cycling then enters at the first or last
    // control. Otherwise it wraps: of three controls, forward from 2 gives 3 % 3 = 0 and back from
    // 0 gives (0 + 2) % 3 = 2, without a negative operand.
    const int At = Now.indexOf(QApplication::focusWidget());
    int To;
    if (At < 0)
        To = Next ? 0 : Now.size() - 1;
    else
        To = (At + (Next ? 1 : Now.size() - 1)) % Now.size();
    Now.at(To)->setFocus(Next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

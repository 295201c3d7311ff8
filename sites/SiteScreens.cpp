/*
 * Builds a whole header strip in one call, sized from the global screen parameters. Nothing is
 * connected or filled in here: the caller gets the button and the label through its two pointers,
 * wires the click and sets the text.
 */
#include "sites/SiteScreens.h"

#include "ui/MediaResources.h"
#include "ui/ScreenParams.h"
#include "ui/WidgetHelpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr double kIconShare = 0.7;

} // namespace

QFrame *CreateScreenHeader(QWidget *Screen, QToolButton **Back, QLabel **Title)
{
    // Without screen parameters the strip falls back to 80 and 2 pixels: the button is then 80 - 3
    // * 2 = 74 wide, inside the 76 left between the margins.
    const int R = ScreenParams ? ScreenParams->Unit : 80;
    const int s = ScreenParams ? ScreenParams->Gap() : 2;
    auto *Header = new QFrame(Screen);
    Header->setMinimumHeight(R);
    Header->setFrameShape(QFrame::Panel);
    SetBackgroundColour(Header, HeaderColour());
    auto *Row = new QHBoxLayout(Header);
    Row->setContentsMargins(s, s, s, s);
    Row->setSpacing(s);

    auto *Button = new QToolButton(Header);
    Button->setObjectName(QStringLiteral("ScreenBackButton"));
    Button->setFixedSize(R - 3 * s, R - 3 * s);
    Button->setIcon(ImageIcon(QStringLiteral("BtBack.png")));
    const int IconPx = TScreenParams::Scaled(R, kIconShare);
    Button->setIconSize(QSize(IconPx, IconPx));
    Button->setAccessibleName(QStringLiteral("Назад"));
    Button->setToolTip(QStringLiteral("Назад"));
    Row->addWidget(Button);

    auto *Label = new QLabel(Header);
    Label->setAlignment(Qt::AlignCenter);
    Label->setWordWrap(true);
    // The title is read as markup, so plain text put into it has to be escaped first.
    Label->setTextFormat(Qt::RichText);
    Row->addWidget(Label, 1);
    // As wide as the button, so that the title stays in the middle.
    Row->addSpacing(R - 3 * s);
    *Back = Button;
    *Title = Label;
    return Header;
}

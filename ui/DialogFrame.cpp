#include "ui/DialogFrame.h"

#include "ui/CustomShadowEffect.h"
#include "ui/ScreenParams.h"
#include "ui/WidgetHelpers.h"

#include <QColor>
#include <QDialog>

namespace {
const QColor kBackground(0xC4, 0xFF, 0xF5);
const QColor kShadowColour(0, 0, 0, 150);
constexpr double kShadowDistance = 20;
constexpr double kShadowBlur = 60;
}

void PrepareDialogFrame(QDialog *D)
{
    D->setAttribute(Qt::WA_DeleteOnClose);
    D->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    // A child widget inside the parent's window rather than a window of its own.
    D->setWindowFlags(Qt::WindowFlags());
    SetBackgroundColour(D, kBackground);
}

void PlaceDialogFrame(QDialog *D, int Width)
{
    const TScreenParams &SP = *ScreenParams;
    const int W = SP.WinSize.width();
    const int H = SP.WinSize.height();

    D->setFixedWidth(Width);
    const int h = D->sizeHint().height();
    D->resize(Width, h);
    const int Room = 2 * H - 3 * h;
    // Too little room to stand a third of the way down: keep near the top instead.
    const int y = Room < -5 ? SP.Unit / 3 : Room / 6;
    D->move((W - Width) / 2, y);

    auto *Shadow = new TCustomShadowEffect(D);
    Shadow->SetDistance(kShadowDistance);
    Shadow->SetBlurRadius(kShadowBlur);
    Shadow->SetColour(kShadowColour);
    D->setGraphicsEffect(Shadow);
}

/*
 * Shows the state of one parameter sweep at a time and turns its button into cancel or close.
 * Follow resets the widgets and connects the sweep's progress signal, OnProgress then moves the
 * bar and the remaining time, and ShowSummary cuts that link and swaps the bar for a text and a
 * list of rows. Finished and Followed together decide what the button does. The strip starts
 * hidden, and the getters read back from the widgets, which hold the only copy of the shown
 * values.
 */
#include "panel/ProgressStrip.h"

#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kStripColour(0xEC, 0xFF, 0xFA);
constexpr int kListedRowsShown = 5; ///< rows of the summary list visible without scrolling
constexpr qint64 kMsPerMinute = 60000;

} // namespace

TProgressStrip::TProgressStrip(QWidget *Parent)
    : QFrame(Parent)
{
    setObjectName(QStringLiteral("ProgressStrip"));
    setFrameShape(QFrame::Panel);
    SetBackgroundColour(this, kStripColour);
    const int m = ScreenParams ? ScreenParams->Gap() * 2 : 4;

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(m, m, m, m);
    Layout->setSpacing(m);

    TitleLabel = new QLabel(this);
    TitleLabel->setWordWrap(true);
    QFont F = TitleLabel->font();
    F.setWeight(QFont::DemiBold);
    TitleLabel->setFont(F);
    Layout->addWidget(TitleLabel);

    auto *Row = new QHBoxLayout;
    Row->setSpacing(m);
    Bar = new QProgressBar(this);
    Bar->setFormat(QStringLiteral("%v из %m"));
    Row->addWidget(Bar, 1);
    Button = new QPushButton(QStringLiteral("Отмена"), this);
    Button->setAccessibleName(QStringLiteral("Отмена"));
    Row->addWidget(Button);
    Layout->addLayout(Row);

    LeftLabel = new QLabel(this);
    Layout->addWidget(LeftLabel);

    Rows = new QListWidget(this);
    Rows->setAccessibleName(QStringLiteral("Строки, требующие внимания"));
    // The height is fixed at five text lines plus a margin, so a longer list scrolls instead of
    // pushing the panel's other widgets away.
    Rows->setFixedHeight(Rows->fontMetrics().height() * kListedRowsShown + 2 * m);
    Rows->hide();
    Layout->addWidget(Rows);

    connect(Button, &QPushButton::clicked, this, &TProgressStrip::onButton);
    hide();
}

void TProgressStrip::Follow(TParamSweep *Sweep, const QString &Title)
{
    // Drops the link to the previous sweep first, otherwise its late progress would move the bar
    // of the new run.
    disconnect(ProgressLink);
    Followed = Sweep;
    Finished = false;
    TitleLabel->setText(Title);
    Bar->setAccessibleName(Title);
    // The maximum is kept at 1 or more because a QProgressBar with the range 0 to 0 turns into a
    // busy indicator. Total() therefore returns 1 for an empty run.
    Bar->setRange(0, qMax(1, Sweep->Result().Total));
    Bar->setValue(0);
    Bar->show();
    LeftLabel->clear();
    LeftLabel->show();
    Rows->clear();
    Rows->hide();
    Button->setText(QStringLiteral("Отмена"));
    Button->setAccessibleName(Button->text());
    ProgressLink = connect(Sweep, &TParamSweep::SignProgress, this, &TProgressStrip::OnProgress);
    show();
}

void TProgressStrip::OnProgress(int Done, int Total, qint64 RemainingMs)
{
    Bar->setRange(0, qMax(1, Total));
    Bar->setValue(Done);
    LeftLabel->setText(RemainingText(RemainingMs));
}

void TProgressStrip::ShowSummary(const QString &Text, const QStringList &Listed)
{
    disconnect(ProgressLink);
    Followed = nullptr;
    Finished = true;
    TitleLabel->setText(Text);
    Bar->hide();
    LeftLabel->hide();
    Rows->clear();
    Rows->addItems(Listed);
    Rows->setVisible(!Listed.isEmpty());
    Button->setText(QStringLiteral("Закрыть"));
    Button->setAccessibleName(Button->text());
    show();
}

QString TProgressStrip::RemainingText(qint64 Ms)
{
    if (Ms < 0)
        return QString();
    // Rounds up to whole seconds, so a run with 1 ms left still shows 1 s. For example, 64200 ms
    // becomes 65 s and is shown as 1 min 05 s.
    const qint64 Seconds = (Ms + 999) / 1000;
    if (Ms < kMsPerMinute)
        return QStringLiteral("Осталось около %1 с").arg(Seconds);
    return QStringLiteral("Осталось около %1 мин %2 с").arg(Seconds / 60).arg(Seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TProgressStrip::Title() const
{
    return TitleLabel->text();
}

QString TProgressStrip::Remaining() const
{
    return LeftLabel->text();
}

int TProgressStrip::Done() const
{
    return Bar->value();
}

int TProgressStrip::Total() const
{
    return Bar->maximum();
}

QStringList TProgressStrip::ListedRows() const
{
    QStringList Listed;
    for (int i = 0; i < Rows->count(); ++i)
        Listed << Rows->item(i)->text();
    return Listed;
}

void TProgressStrip::onButton()
{
    PlaySound(TSound::Switch);
    // Cancelling leaves the strip on show until ShowSummary replaces its contents. Followed is a
    // QPointer and turns null if the sweep is destroyed, in which case the button just hides the
    // strip.
    if (!Finished && Followed) {
        Followed->Cancel();
        return;
    }
    hide();
}

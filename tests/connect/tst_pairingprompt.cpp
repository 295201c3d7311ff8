// Pairing confirmation from the link thread to the user and back: the simulated adapter asks,
// the link thread passes the question on, the prompt shows it and the answer reaches the
// adapter.
#include "app/ScreenParams.h"
#include "connect/PairingPrompt.h"
#include "link/BTThread.h"
#include "link/MetaTypes.h"
#include "tests/support/TestScreen.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 8000;
const QString kAddress = QStringLiteral("00:11:22:33:44:55");
const QString kPin = QStringLiteral("482913");

/// Runs Act on the message box as soon as it is up, from inside its own event loop.
void whenShown(const std::function<void(QMessageBox *)> &Act)
{
    QTimer::singleShot(10, [Act]() {
        auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!Box) {
            whenShown(Act);
            return;
        }
        Act(Box);
    });
}

} // namespace

class TestPairingPrompt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterMetaTypes(); }
    void answerReachesAdapter_data();
    void answerReachesAdapter();
};

void TestPairingPrompt::answerReachesAdapter_data()
{
    QTest::addColumn<QString>("Button");
    QTest::addColumn<bool>("Accept");
    QTest::newRow("yes") << "Да" << true;
    QTest::newRow("no") << "Нет" << false;
}

void TestPairingPrompt::answerReachesAdapter()
{
    QFETCH(QString, Button);
    QFETCH(bool, Accept);

    TScreenParams Params(DesktopScreenFacts());
    QWidget Page;
    Page.resize(Params.WinSize);
    Page.show();

    auto Air = std::make_shared<TSimBtAir>();
    TBtTimings Times;
    Times.DiscoveryPauseMs = 50;
    TBTThread Thread(nullptr, [Air] { return std::make_unique<TSimBtBackend>(Air); }, Times);
    TPairingPrompt Prompt(&Page);
    Prompt.Attach(&Thread);
    Thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(Air->DiscoverySessions() >= 1, kWaitMs);

    QString Shown;
    whenShown([&Shown, Button](QMessageBox *Box) {
        Shown = Box->text();
        for (QAbstractButton *B : Box->buttons())
            if (B->text() == Button)
                B->click();
    });
    Air->RequestPairingConfirmation(kAddress, kPin);

    QTRY_COMPARE_WITH_TIMEOUT(Air->PairingAnswers().size(), 1, kWaitMs);
    QCOMPARE(Air->PairingAnswers().first(), Accept);
    QVERIFY(Shown.contains(kAddress));
    QVERIFY(Shown.contains(kPin));
    QCOMPARE(Shown, TPairingPrompt::QuestionText(kAddress, kPin));
}

QTEST_MAIN(TestPairingPrompt)
#include "tst_pairingprompt.moc"

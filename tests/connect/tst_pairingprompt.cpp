// Pairing confirmation from the link thread to the user and back: the simulated adapter asks,
// the link thread passes the question on, the prompt shows it and the answer reaches the
// adapter.
#include "connect/PairingPrompt.h"
#include "link/BTThread.h"
#include "link/LinkHub.h"
#include "link/MetaTypes.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/TestScreen.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"
#include "ui/DesktopIntegration.h"
#include "ui/ScreenParams.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include <memory>

namespace {

// Upper limit for a single wait; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 8000;
const QString kAddress = QStringLiteral("00:11:22:33:44:55");
const QString kPin = QStringLiteral("482913");

} // namespace

class TestPairingPrompt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterMetaTypes();
        // The yes and the no are Qt's own buttons, in Russian as the program has them.
        QVERIFY(!InstallQtTranslations(qApp).isEmpty());
    }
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

    TTestPage Screen;

    auto Air = std::make_shared<TSimBtAir>();
    TBtTimings Times;
    Times.DiscoveryPauseMs = 50;
    TLinkHub Hub;
    Hub.AddLink(std::make_unique<TBTThread>(nullptr, [Air] { return std::make_unique<TSimBtBackend>(Air); }, Times));
    TPairingPrompt Prompt(&Screen.Page);
    Prompt.Attach(Hub);
    Hub.Start();
    QTRY_VERIFY_WITH_TIMEOUT(Air->DiscoverySessions() >= 1, kWaitMs);

    QString Shown;
    WhenMessageBoxShown([&Shown, Button](QMessageBox *Box) {
        Shown = Box->text();
        if (QAbstractButton *B = MessageBoxButton(Box, Button))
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

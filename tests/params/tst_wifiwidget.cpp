// The WiFi networks screen against a simulated Pelkan on the USB link: monitoring, network
// lines in order of level, joining open and secured networks, and lines that do not read.
#include "params/WiFiDelegate.h"
#include "params/WiFiListModel.h"
#include "params/WiFiWidget.h"
#include "tests/support/CmdRecords.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/SimBench.h"
#include "ui/KeyboardUse.h"
#include "ui/PwdDialog.h"
#include "ui/ScreenShadow.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

/// One row of the list as the delegate draws it, on a white ground.
QImage drawnRow(const QAbstractItemModel &Model, int Row, const QFont &Font)
{
    // The delegate is painted without a view, so the rectangle, font and metrics that a view would
    // fill in are set by hand. The rectangle starts at 0,0, which makes image coordinates equal to
    // row coordinates.
    TWiFiDelegate Delegate;
    QStyleOptionViewItem Option;
    Option.rect = QRect(0, 0, ScreenParams->WinSize.width(), TScreenParams::Scaled(ScreenParams->Unit, 0.57));
    Option.font = Font;
    Option.fontMetrics = QFontMetrics(Font);
    QImage Image(Option.rect.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents. Without the fill, two rows compared pixel by pixel
    // would differ in places where nothing was drawn.
    Image.fill(Qt::white);
    QPainter P(&Image);
    Delegate.paint(&P, Option, Model.index(Row, 0));
    return Image;
}

} // namespace

// Lines reach the page in two ways. Queued on the simulated device, they travel the whole link and
// need waiting for; handed to the model's OnCmdResult, they take effect at once and suit cases
// about the list alone. The commands the page sends are recorded by a spy and compared as a
// sequence.
class TestWiFiWidget : public QObject, public TSimFormTest<TWiFiWidget>
{
    Q_OBJECT

    std::unique_ptr<QSignalSpy> Sent;

    QListView *view() const { return Form->findChild<QListView *>(); }
    QPushButton *connectButton() const { return Form->findChild<QPushButton *>(); }
    TWiFiListModel *model() const { return Form->Model(); }
    // Names in row order, so comparing this list checks the sorting as well as the contents.
    QStringList names() const
    {
        QStringList Names;
        for (int R = 0; R < model()->rowCount(); ++R)
            Names << model()->Network(R).Name;
        return Names;
    }
    // Waits for at least this many rows and runs the event loop meanwhile, which lets the replies
    // from the link in. Tests that need an exact number compare the names afterwards.
    bool waitRows(int Rows) { return QTest::qWaitFor([&] { return model()->rowCount() >= Rows; }, TSimBench::kWaitMs); }
    /// Opens the page and waits until the device runs its WiFi monitoring.
    bool startWiFi()
    {
        Form->StartWiFi();
        return Bench->WaitMode(TSimDevice::ModeWiFi);
    }
    // A QVERIFY that fails in here returns from this helper only: the test is marked as failed,
    // but its remaining lines still run.
    void pick(const QString &Name)
    {
        const int Row = names().indexOf(Name);
        QVERIFY(Row >= 0);
        view()->setCurrentIndex(model()->index(Row));
    }
    /// Opens the page with a secured network listed, chooses it and presses to join it.
    void askKeyForOffice()
    {
        Form->StartWiFi();
        // Handed straight to the model, so the device needs no network and there is nothing to
        // wait for. The 4 is the monitoring mode that the page asks for with MW; a result of
        // another mode would be ignored.
        model()->OnCmdResult(pollResult(QStringLiteral("N \"Office\",3,-48,NO"), 4));
        pick(QStringLiteral("Office"));
        QTest::mouseClick(connectButton(), Qt::LeftButton);
    }
    QStringList sentCmds() const
    {
        QStringList Cmds;
        for (const QList<QVariant> &Args : *Sent)
            Cmds << Args.at(0).value<TCmdData>().Cmd;
        return Cmds;
    }
    TCmdData lastSent(const QString &Cmd) const
    {
        // Searches from the end because a command such as MW can be sent more than once in a test.
        for (int I = Sent->size() - 1; I >= 0; --I) {
            const TCmdData C = Sent->at(I).at(0).value<TCmdData>();
            if (C.Cmd == Cmd)
                return C;
        }
        // When the command was never sent, the result is a default record, so a missing command
        // shows up as a failed comparison of its fields.
        return TCmdData();
    }

private slots:
    void initTestCase() { QVERIFY(OpenBench()); }
    void cleanupTestCase() { CloseBench(); }

    void init()
    {
        // One device serves all the tests, so networks added by an earlier one have to go before
        // the page opens.
        Bench->Device->ClearWiFiNetworks();
        Bench->Reset();
        Form = Bench->Place<TWiFiWidget>();
        // The spy is made before a test opens the page; otherwise the first MW would be absent
        // from the recorded sequence.
        Sent = std::make_unique<QSignalSpy>(Form, &TWiFiWidget::SignSendCmd);
    }
    void cleanup()
    {
        Form->StopWiFi();
        // Waiting for mode 0 keeps the next test from starting while the device is still in WiFi
        // monitoring.
        QVERIFY(Bench->WaitMode(0));
        Sent.reset();
        delete Form;
        // A dialog closed by the page may be deleted later and not at once, so pending deletions
        // are carried out before checking that none is left.
        FlushDeletions();
        QVERIFY(!PwdDialog);
    }

    void scannedNetworksAreListedStrongestFirst()
    {
        // Added as -70, -48, -60, an order that is neither rising nor falling, so the expected
        // Office, Home, Cafe can only come from sorting by level.
        Bench->Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Cafe"), 0, -70));
        Bench->Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Office"), 3, -48, QStringLiteral("secret")));
        Bench->Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Home"), 2, -60));
        Form->StartWiFi();
        // The MW command carries the monitoring mode in Number. The hand-made poll results of the
        // other tests use the same 4.
        QCOMPARE(lastSent(QStringLiteral("MW")).Number, 4);
        QVERIFY(waitRows(3));
        QCOMPARE(names(), (QStringList{QStringLiteral("Office"), QStringLiteral("Home"), QStringLiteral("Cafe")}));
        // The default role hands the delegate everything in one list: name, security, level,
        // joined. The drawing test builds its rows in this same order.
        QCOMPARE(model()->data(model()->index(0)).toList(),
                 (QVariantList{QStringLiteral("Office"), 3, -48, false}));
        QVERIFY(!model()->data(model()->index(0), Qt::EditRole).isValid());
        // A row has no children, as a flat list model must report for a valid parent index.
        QCOMPARE(model()->rowCount(model()->index(0)), 0);
        // Scanned networks alone do not enable the button, because no row is current until one is
        // picked.
        QVERIFY(!connectButton()->isEnabled());
        QCOMPARE(connectButton()->accessibleName(), QStringLiteral("Подключить"));
    }

    void secondLineForANameMovesIt()
    {
        // The device has to be in WiFi mode before the raw lines are queued for that mode.
        QVERIFY(startWiFi());
        Bench->Device->QueueRaw(QStringLiteral("N \"Lab\",2,-70,NO"), TSimDevice::ModeWiFi);
        Bench->Device->QueueRaw(QStringLiteral("N \"Hall\",0,-60,NO"), TSimDevice::ModeWiFi);
        QVERIFY(waitRows(2));
        // Hall at -60 stands above Lab at -70 here, so the picked network is in row 1 and has to
        // climb to row 0 when its new line says -50.
        pick(QStringLiteral("Lab"));
        Bench->Device->QueueRaw(QStringLiteral("N \"Lab\",2,-50,NO"), TSimDevice::ModeWiFi);
        // The row count stays at 2 when a known name comes again, so waitRows could not tell
        // whether the line had arrived.
        QVERIFY(Bench->WaitEventsTaken());
        QCOMPARE(names(), (QStringList{QStringLiteral("Lab"), QStringLiteral("Hall")}));
        QCOMPARE(model()->Network(0).Level, -50);
        // The picked network stays picked as it moves.
        QCOMPARE(view()->currentIndex().row(), 0);
        // Equal levels put the newest first.
        Bench->Device->QueueRaw(QStringLiteral("N \"Yard\",0,-50,NO"), TSimDevice::ModeWiFi);
        QVERIFY(waitRows(3));
        QCOMPARE(names(), (QStringList{QStringLiteral("Yard"), QStringLiteral("Lab"), QStringLiteral("Hall")}));
    }

    void namesAsTheyCome_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("unquoted") << "N Lab,0,-60,NO" << "Lab";
        // A comma inside the quotes belongs to the name. Split at every comma, this line would
        // give a wrong name and a security that is not a number.
        QTest::newRow("comma inside the quotes") << "N \"Lab, 2nd floor\",0,-60,NO" << "Lab, 2nd floor";
        // Blanks are dropped around the fields and around the quotes. Those inside the quotes
        // stay, as the row above shows.
        QTest::newRow("blanks around fields") << "N  \"Lab\" , 2 , -60 , OK " << "Lab";
        QTest::newRow("Cyrillic") << "N \"Склад\",2,-60,NO" << "Склад";
    }
    void namesAsTheyCome()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        Form->StartWiFi();
        model()->OnCmdResult(pollResult(line, 4));
        QCOMPARE(names(), QStringList{name});
    }

    void connectButtonFollowsTheCurrentRow()
    {
        Form->StartWiFi();
        // The last field is OK for the network the device is joined to and NO for the others. A
        // joined network cannot be joined again, so picking it leaves the button disabled.
        model()->OnCmdResult(pollResult(QStringLiteral("N \"Joined\",2,-40,OK"), 4));
        model()->OnCmdResult(pollResult(QStringLiteral("N \"Other\",2,-60,NO"), 4));
        QVERIFY(!connectButton()->isEnabled());
        pick(QStringLiteral("Joined"));
        QVERIFY(!connectButton()->isEnabled());
        pick(QStringLiteral("Other"));
        QVERIFY(connectButton()->isEnabled());
        // The current network is reported joined now.
        model()->OnCmdResult(pollResult(QStringLiteral("N \"Other\",2,-60,OK"), 4));
        // The selection did not change, only the data of the current row, so the button has to
        // follow changes in the model too.
        QVERIFY(!connectButton()->isEnabled());
    }

    void openNetworkIsJoinedAtOnce()
    {
        Bench->Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Cafe"), 0, -70));
        Form->StartWiFi();
        QVERIFY(waitRows(1));
        pick(QStringLiteral("Cafe"));
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        // Security 0 means an open network, so no key is asked for and the join goes out during
        // the click itself.
        QVERIFY(!PwdDialog);
        const TCmdData Join = lastSent(QStringLiteral("W"));
        QCOMPARE(Join.Prm, QStringLiteral("WFI"));
        // The value is the security, the quoted name and the quoted key. An open network still
        // sends the empty pair of quotes.
        QCOMPARE(Join.Value, QStringLiteral("0,\"Cafe\",\"\""));
        // MW opens the page, and the click adds the rest: MS stops monitoring, W writes the
        // network, and MW starts a new scan.
        QCOMPARE(sentCmds(), (QStringList{QStringLiteral("MW"), QStringLiteral("MS"), QStringLiteral("W"), QStringLiteral("MW")}));
        QVERIFY(QTest::qWaitFor([&] { return Bench->Device->WiFiConnected() == QLatin1String("Cafe"); }, TSimBench::kWaitMs));
        // The new scan marks it joined.
        QVERIFY(QTest::qWaitFor([&] { return model()->Network(0).Connected; }, TSimBench::kWaitMs));
    }

    void securedNetworkAsksForTheKey()
    {
        Bench->Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Office"), 3, -48, QStringLiteral("s3cret key")));
        Form->StartWiFi();
        QVERIFY(waitRows(1));
        pick(QStringLiteral("Office"));
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QVERIFY(PwdDialog);
        QVERIFY(ScreenShadow);
        // Monitoring is already stopped while the dialog is open, but neither the write nor the
        // new scan goes out until the key is confirmed.
        QCOMPARE(sentCmds(), (QStringList{QStringLiteral("MW"), QStringLiteral("MS")}));
        auto *Edit = PwdDialog->findChild<QLineEdit *>();
        QTest::keyClicks(Edit, QStringLiteral("s3cret key"));
        PwdDialog->OnOKClick();
        FlushDeletions();
        QVERIFY(!PwdDialog);
        QVERIFY(!ScreenShadow);
        // Same layout as for an open network, now with security 3 and the typed key. The blank
        // inside the key is kept.
        QCOMPARE(lastSent(QStringLiteral("W")).Value, QStringLiteral("3,\"Office\",\"s3cret key\""));
        QCOMPARE(sentCmds().last(), QStringLiteral("MW"));
        // The device took the write (encrypted, as a Pelkan wants it) and joined.
        QVERIFY(QTest::qWaitFor([&] { return Bench->Device->WiFiConnected() == QLatin1String("Office"); }, TSimBench::kWaitMs));
        QCOMPARE(Bench->Device->WiFiState(), 2);
        // The simulated device keeps a list of what it found wrong, so an empty list says more
        // than the join alone.
        QVERIFY(Bench->Device->Mistakes().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return model()->Network(0).Connected; }, TSimBench::kWaitMs));
    }

    void cyrillicNetworkIsListedAndJoined_data()
    {
        QTest::addColumn<bool>("EncryptedReplies");
        QTest::newRow("clear replies") << false;
        QTest::newRow("encrypted replies") << true;
    }

    void cyrillicNetworkIsListedAndJoined()
    {
        QFETCH(bool, EncryptedReplies);
        Bench->Device->SetEncryptReplies(EncryptedReplies);
        // The key has a comma and a blank besides the Cyrillic letters, so it only arrives whole
        // if the quotes in the written value are respected.
        Bench->Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Склад-2"), 3, -48, QStringLiteral("ключ, 2")));
        Bench->Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Офис «Юг»"), 0, -70));
        Form->StartWiFi();
        QVERIFY(waitRows(2));
        QCOMPARE(names(), (QStringList{QStringLiteral("Склад-2"), QStringLiteral("Офис «Юг»")}));
        pick(QStringLiteral("Склад-2"));
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QVERIFY(PwdDialog);
        // keyClicks turns each character into Latin-1 and would lose the Cyrillic letters, hence a
        // different helper for typing.
        TypeText(PwdDialog->findChild<QLineEdit *>(), QStringLiteral("ключ, 2"));
        PwdDialog->OnOKClick();
        FlushDeletions();
        // Name and key reach the device as they were listed and typed, inside the cipher.
        QVERIFY(QTest::qWaitFor([&] { return Bench->Device->WiFiConnected() == QStringLiteral("Склад-2"); },
                                TSimBench::kWaitMs));
        // The row count is tested first, since the list can be empty while the new scan comes in
        // and Network(0) would then have no row to read.
        QVERIFY(QTest::qWaitFor([&] { return model()->rowCount() > 0 && model()->Network(0).Connected; },
                                TSimBench::kWaitMs));
        QCOMPARE(model()->Network(0).Name, QStringLiteral("Склад-2"));
        QVERIFY(Bench->Device->Mistakes().isEmpty());
        // The device outlives this test, so encryption and the joined network are put back for the
        // data row and the tests that follow.
        Bench->Device->SetEncryptReplies(false);
        Bench->Device->SetWiFiConnected(QString());
    }

    void cancelledKeyResumesMonitoring()
    {
        askKeyForOffice();
        QVERIFY(PwdDialog);
        PwdDialog->OnCancelClick();
        FlushDeletions();
        QVERIFY(!ScreenShadow);
        // The second MW is the whole effect of cancelling: there is no W in the sequence, so
        // nothing was written.
        QCOMPARE(sentCmds(), (QStringList{QStringLiteral("MW"), QStringLiteral("MS"), QStringLiteral("MW")}));
        QVERIFY(Bench->WaitMode(TSimDevice::ModeWiFi));
    }

    void leavingWhileTheKeyIsAskedClosesTheDialog()
    {
        askKeyForOffice();
        QVERIFY(PwdDialog);
        // Pressing the button has already sent MS, so leaving sends no second one, and closing the
        // dialog this way must not restart monitoring as a cancel does.
        Form->StopWiFi();
        FlushDeletions();
        QVERIFY(!PwdDialog);
        QVERIFY(!ScreenShadow);
        // Monitoring stays off and nothing is joined.
        QCOMPARE(sentCmds(), (QStringList{QStringLiteral("MW"), QStringLiteral("MS")}));
    }

    // A line needs the word N, a blank and four readable fields. Each row breaks one of these
    // conditions, and several end in OK so that a line taken by mistake would appear as a joined
    // network.
    void malformedLinesAreIgnored_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("word only") << "N";
        QTest::newRow("name only") << "N \"A\"";
        QTest::newRow("cut after security") << "N \"A\",2";
        QTest::newRow("cut after level") << "N \"A\",2,-60";
        QTest::newRow("security not a number") << "N \"A\",wpa,-60,OK";
        QTest::newRow("level not a number") << "N \"A\",2,strong,OK";
        // The fields are complete and readable here; the empty name alone rules the line out.
        QTest::newRow("empty name") << "N \"\",0,-60,NO";
        QTest::newRow("another word") << "X \"A\",2,-60,OK";
        QTest::newRow("no blank after the word") << "N\"A\",2,-60,OK";
        QTest::newRow("detection of another screen") << "D 1234 N";
    }
    void malformedLinesAreIgnored()
    {
        QFETCH(QString, line);
        QVERIFY(startWiFi());
        Bench->Device->QueueRaw(line, TSimDevice::ModeWiFi);
        // An empty list proves nothing until the line has been taken from the device, so this wait
        // must come before the count.
        QVERIFY(Bench->WaitEventsTaken());
        QCOMPARE(model()->rowCount(), 0);
        QVERIFY(!connectButton()->isEnabled());
        // A good line afterwards shows that the bad one was skipped without stopping the
        // monitoring or spoiling the next line.
        Bench->Device->QueueRaw(QStringLiteral("N \"Good\",0,-60,NO"), TSimDevice::ModeWiFi);
        QVERIFY(waitRows(1));
        QCOMPARE(names(), QStringList{QStringLiteral("Good")});
    }

    void repliesWhileNotShownAreIgnored()
    {
        // The model exists as soon as the form does, but it takes no results before StartWiFi.
        model()->OnCmdResult(pollResult(QStringLiteral("N \"Early\",0,-60,NO"), 4));
        QCOMPARE(model()->rowCount(), 0);
        Form->StartWiFi();
        TCmdData Failed = pollResult(QStringLiteral("N \"Failed\",0,-60,NO"), 4);
        // The answer itself is well formed, so the error code is the only reason to reject it.
        Failed.Error = 100;
        model()->OnCmdResult(Failed);
        QCOMPARE(model()->rowCount(), 0);
        // A poll of another monitoring mode.
        model()->OnCmdResult(pollResult(QStringLiteral("N \"Other\",0,-60,NO"), 1));
        QCOMPARE(model()->rowCount(), 0);
        model()->OnCmdResult(pollResult(QStringLiteral("N \"Shown\",0,-60,NO"), 4));
        // Stopping empties the list as well, and from then on the model refuses results again, as
        // the late line below shows.
        Form->StopWiFi();
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(sentCmds(), (QStringList{QStringLiteral("MW"), QStringLiteral("MS")}));
        model()->OnCmdResult(pollResult(QStringLiteral("N \"Late\",0,-60,NO"), 4));
        QCOMPARE(model()->rowCount(), 0);
    }

    void endlessNewNamesAreNotFollowed()
    {
        Form->StartWiFi();
        // Forty names more than the model holds. Names beyond the limit are dropped and no listed
        // one is pushed out, so Net7 is still there to be refreshed.
        for (int I = 0; I < TWiFiListModel::kMaxNetworks + 40; ++I)
            model()->OnCmdResult(pollResult(QStringLiteral("N \"Net%1\",0,-60,NO").arg(I), 4));
        QCOMPARE(model()->rowCount(), TWiFiListModel::kMaxNetworks);
        // A listed network still refreshes.
        model()->OnCmdResult(pollResult(QStringLiteral("N \"Net7\",0,-30,NO"), 4));
        // Net7 rises from -60 to -30 and so to the top row, which shows that its new level was
        // taken although the list is full.
        QCOMPARE(model()->Network(0).Name, QStringLiteral("Net7"));
    }

    void longSecuredNameEndsBeforeTheLock()
    {
        // The same secured network at the same level, with the long name and with none: what
        // differs between the two drawn rows is the name's ink.
        const QString Long = QStringLiteral("Склад-2 и очень длинное имя сети, которое не помещается в строку");
        // A plain item model stands in for the list model, because the latter ignores lines with
        // an empty name and could not supply the bare row.
        QStandardItemModel Rows;
        for (const QString &Name : {Long, QString()}) {
            auto *Item = new QStandardItem;
            Item->setData(QVariantList{Name, 3, -48, false}, Qt::DisplayRole);
            Rows.appendRow(Item);
        }
        const QImage Named = drawnRow(Rows, 0, view()->font());
        const QImage Bare = drawnRow(Rows, 1, view()->font());
        // Where the lock stands: its square starts 3h' - t left of the content box's right edge.
        const int h = Named.height();
        // The margin is a tenth of the row's height. This and the next two lines repeat the
        // delegate's geometry, so a change of layout there has to be made here too.
        const int t = TScreenParams::Scaled(h, 0.1);
        const QRect Box = QRect(QPoint(0, 0), Named.size()).adjusted(0, t, -t, -t);
        // For example, with h = 50 and t = 5 in an image W wide, the box is 40 high and its right
        // edge is W - 6, so the lock starts at W - 6 - 120 + 5 = W - 121.
        const int LockLeft = Box.right() - 3 * Box.height() + t;
        // Stays -1 if the two images are equal, which the first check below reports as a name that
        // was not drawn.
        int Rightmost = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < Named.width(); ++x)
                if (Named.pixel(x, y) != Bare.pixel(x, y))
                    Rightmost = qMax(Rightmost, x);
        QVERIFY2(Rightmost >= 0, "the name is not drawn");
        QVERIFY2(Rightmost < LockLeft, qPrintable(QStringLiteral("ink at %1, lock at %2").arg(Rightmost).arg(LockLeft)));
        // Cut, not dropped: the name runs up to the lock.
        QVERIFY2(Rightmost > LockLeft - Box.height(), qPrintable(QString::number(Rightmost)));

        // Read out, a row of the list says it all.
        TWiFiListModel Model;
        // A model made on its own starts inactive and would ignore the line. On the page, opening
        // it does this.
        Model.SetActive(true);
        Model.OnCmdResult(pollResult(QStringLiteral("N \"") + Long + QStringLiteral("\",3,-48,NO"), 4));
        // The spoken text has the full name even though the drawn one is cut, followed by the
        // security in words and the level.
        QCOMPARE(Model.data(Model.index(0), Qt::AccessibleTextRole).toString(),
                 Long + QStringLiteral(", защищённая, -48 дБ"));
    }

    void keysAlone()
    {
        TKeyboardUse Keys(qApp);
        Bench->Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Cafe"), 0, -70));
        // Keys and focus go to the active window, so pressing any before the window is active
        // could miss the form.
        QVERIFY(QTest::qWaitForWindowActive(Form->window()));
        Form->StartWiFi();
        QVERIFY(waitRows(1));
        QCOMPARE(model()->data(model()->index(0), Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Cafe, открытая, -70 дБ"));
        view()->setFocus();
        // With no current row, Down makes the first one current. That also enables the button,
        // without which Tab would pass over it in the round below.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Down));
        QCOMPARE(view()->currentIndex().row(), 0);
        QCOMPARE(KeyboardDrive::TabRound(), (QStringList{QStringLiteral("Сети WiFi"), QStringLiteral("Подключить")}));
        QVERIFY(KeyboardDrive::TabTo(QStringLiteral("Подключить")));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QCOMPARE(lastSent(QStringLiteral("W")).Value, QStringLiteral("0,\"Cafe\",\"\""));
        QVERIFY(QTest::qWaitFor([&] { return Bench->Device->WiFiConnected() == QLatin1String("Cafe"); }, TSimBench::kWaitMs));
    }

    // The share rises evenly from -92 to -38 and is held between 0 and 1. For -65 it is (-65 + 92)
    // / 54 = 27 / 54 = 0.5.
    void signalBar_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("share");
        QTest::newRow("far below") << -120 << 0.0;
        QTest::newRow("empty") << -92 << 0.0;
        QTest::newRow("half") << -65 << 0.5;
        QTest::newRow("full") << -38 << 1.0;
        QTest::newRow("above full") << -10 << 1.0;
    }
    void signalBar()
    {
        QFETCH(int, level);
        QFETCH(double, share);
        QCOMPARE(TWiFiDelegate::SignalShare(level), share);
    }
};

QTEST_MAIN(TestWiFiWidget)
#include "tst_wifiwidget.moc"

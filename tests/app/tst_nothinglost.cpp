// Nothing typed is lost: edits saved just before the installer disconnects, or just before
// the program closes, reach the device and are kept there ("W" flushed, then "S").
#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/SimDevice.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;
const QString kPassword = QStringLiteral("1234");

/// Edits as the editor saves them (model form) and what the device then holds.
struct TEdit {
    QString Cmd;
    QString Value;
    QString Kept;
};

const QList<TEdit> kEdits{
    {QStringLiteral("ZBR-1"), QStringLiteral("3"), QStringLiteral("3")},
    {QStringLiteral("ZBR-2"), QStringLiteral("2"), QStringLiteral("2")},
    {QStringLiteral("ZPR-1"), QStringLiteral("7"), QStringLiteral("7")},
};

} // namespace

class TestNothingLost : public QObject, TSettingsPerTest {
    Q_OBJECT


private slots:
    void init()
    {
        QVERIFY(FreshSettings());
    }
    void cleanup() { DropSettings(); }

    void savedJustBeforeTheEndIsKept_data()
    {
        QTest::addColumn<bool>("Disconnect");
        QTest::newRow("installer disconnects") << true;
        QTest::newRow("program closes") << false;
    }

    void savedJustBeforeTheEndIsKept()
    {
        QFETCH(bool, Disconnect);
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        for (const TEdit &E : kEdits)
            Device->SetParam(E.Cmd, QStringLiteral("1"));
        const ProgramRig::TWindowDriver Ui;
        ProgramRig::Run(ProgramRig::UsbSeams(Device), [&] {
            QVERIFY(ConnectListedDevice(kPassword, kWaitMs));
            // Saved one after the other with nothing awaited: the writes are still queued.
            for (const TEdit &E : kEdits)
                QVERIFY(DvcParamsModel->SetParamValueByCmd(E.Cmd, E.Value));
            if (!Disconnect)
                return;
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
            QVERIFY(Ui.WaitSelection());
            QTRY_VERIFY_WITH_TIMEOUT(Device->SaveCount() > 0, kWaitMs);
        });

        for (const TEdit &E : kEdits)
            QCOMPARE(Device->Param(E.Cmd), E.Kept);
        QVERIFY(!Device->HasUnsavedWrites());
        // Every write went out before the device was told to keep them.
        const QStringList Frames = Device->Requests();
        int LastWrite = -1;
        int Save = -1;
        for (int I = 0; I < Frames.size(); ++I) {
            if (Frames.at(I).startsWith(QLatin1String("W ")))
                LastWrite = I;
            if (Frames.at(I).startsWith(QLatin1String("S ")))
                Save = I;
        }
        QVERIFY(LastWrite >= 0);
        QVERIFY(Save > LastWrite);
        // Closing the program also ends the session with the link's own "D".
        if (!Disconnect)
            QVERIFY(Frames.last().startsWith(QLatin1String("D ")));
        QCOMPARE(Device->Mistakes(), QStringList());
    }
};

QTEST_APPLESS_MAIN(TestNothingLost)
#include "tst_nothinglost.moc"

// Text to and from a device over USB, every model, in process and on a real pseudo-terminal:
// Cyrillic letters, quotes and commas arrive as written and come back as stored, in clear
// frames and inside encrypted ones, whatever the last letter. The helpers of the code page.

#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "tests/support/UsbLinkRig.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimScript.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("1234");
const QString kName = QStringLiteral("ZNM-1");

} // namespace

class TestDeviceText : public QObject {
    Q_OBJECT
private slots:
    void codePageHelpers()
    {
        const QString Text = QStringLiteral("\"Склад-2\", «Юг» №5 ёЁ");
        QCOMPARE(DeviceBytes(Text), QByteArray("\"\xd1\xea\xeb\xe0\xe4-2\", \xab\xde\xe3\xbb \xb9" "5 \xb8\xa8"));
        QCOMPARE(DeviceString(DeviceBytes(Text)), Text);
        QCOMPARE(CharsOutsideCodePage(Text), QString());
        // Each lacking character once, in order; one outside the basic plane whole.
        const QString Smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        QCOMPARE(CharsOutsideCodePage(QStringLiteral("Café ☺ é") + Smile + QStringLiteral("☺")),
                 QStringLiteral("é☺") + Smile);
        QCOMPARE(DeviceBytes(QStringLiteral("é☺")), QByteArray("??"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("Model");
        QTest::addColumn<bool>("OnPty");
        QTest::addColumn<bool>("EncryptedReplies");
        struct TModel {
            const char *Name;
            int Code;
        };
        for (const TModel M : {TModel{"Ramsel", DvcModel::Ramsel}, TModel{"Tivor-II", DvcModel::TivorII},
                               TModel{"Nemba-III", DvcModel::NembaIII}, TModel{"Pelkan", DvcModel::Pelkan}}) {
            QTest::addRow("%s, in process", M.Name) << M.Code << false << false;
            QTest::addRow("%s, pseudo-terminal", M.Name) << M.Code << true << false;
            if (M.Code == DvcModel::Ramsel || M.Code == DvcModel::Pelkan)
                QTest::addRow("%s, pseudo-terminal, encrypted replies", M.Name) << M.Code << true << true;
        }
    }

    void roundTrip()
    {
        QFETCH(int, Model);
        QFETCH(bool, OnPty);
        QFETCH(bool, EncryptedReplies);
        auto Device = std::make_shared<TSimDevice>(Model, QStringLiteral("42"), kPassword,
                                                   QHash<QString, QString>{{kName, QStringLiteral("\"\"")}});
        Device->SetEncryptReplies(EncryptedReplies);
        TUsbLinkRig Rig(Device, OnPty ? TUsbLinkRig::Pty : TUsbLinkRig::InProcess);
        QVERIFY(Rig.Select(kPassword));

        // A quoted text with a comma in it, and one that ends in a Cyrillic letter.
        const QStringList Values{QStringLiteral("\"Склад, 2-й этаж «Юг»\""), QStringLiteral("Склад №5, юг")};
        for (const QString &Value : Values) {
            TCmdData W(QStringLiteral("W"), kName);
            W.Value = Value;
            Rig.Results.clear();
            Rig.Send(W);
            QVERIFY(Rig.WaitResult(QStringLiteral("W")));
            QCOMPARE(Rig.ResultOf(QStringLiteral("W"), kName).Error, 0);
            QCOMPARE(Device->Param(kName), Value);

            Rig.Send(TCmdData(QStringLiteral("R"), kName));
            QVERIFY(Rig.WaitResult(QStringLiteral("R")));
            const TCmdData R = Rig.ResultOf(QStringLiteral("R"), kName);
            QCOMPARE(R.Error, 0);
            QCOMPARE(R.Answer, Value);
        }
        QCOMPARE(Device->Mistakes(), QStringList());
    }

    void simulatorTakesOnlyItsCodePage()
    {
        TSimDevice Pelkan(DvcModel::Pelkan, QStringLiteral("42"), kPassword, QHash<QString, QString>{{kName, QString()}});
        QString Out;
        QVERIFY(TSimScript::Run(Pelkan, QStringLiteral("set ZNM-1 \"Склад-2\""), &Out));
        QCOMPARE(Pelkan.Param(kName), QStringLiteral("\"Склад-2\""));
        QVERIFY(!TSimScript::Run(Pelkan, QStringLiteral("set ZNM-1 \"Café ☺\""), &Out));
        QVERIFY2(Out.contains(QStringLiteral("é☺")), qPrintable(Out));
        QCOMPARE(Pelkan.Param(kName), QStringLiteral("\"Склад-2\""));

        // The Nemba-III's values travel over Low Energy as UTF-8.
        TSimDevice Nemba(DvcModel::NembaIII, QStringLiteral("42"), kPassword, QHash<QString, QString>{{kName, QString()}});
        QVERIFY(TSimScript::Run(Nemba, QStringLiteral("set ZNM-1 Café ☺"), &Out));
        QCOMPARE(Nemba.Param(kName), QStringLiteral("Café ☺"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceText)
#include "tst_devicetext.moc"

// What the parameter model shows of values not confirmed yet: writes made while the device
// is away, writes the device refused for the password (kept, sent again with a new key), and
// commands other than writes whose confirmation changes rows.
#include "link/CmdData.h"
#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "model/DvcParamsModel.h"
#include "model/ValueCodecs.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

TCmdData result(const QString &Cmd, const QString &Prm, const QString &Answer = QString(), int Error = 0)
{
    TCmdData C(Cmd, Prm);
    C.Answer = Answer;
    C.Error = Error;
    return C;
}

/// What a row takes once a command is confirmed.
TParamChange rowChange(const QString &Cmd, const QString &New)
{
    TParamChange C;
    C.Cmd = Cmd;
    C.NewValue = New;
    return C;
}

/// The binding save of a user or zone, as the binding screen sends it.
TCmdData bindingSave(const QString &Number)
{
    TCmdData C(QStringLiteral("GS"));
    C.Value = Number;
    return C;
}

/// The write of a sent record, answered.
TCmdData answered(TCmdData Sent, int Error = 0)
{
    Sent.Error = Error;
    return Sent;
}

} // namespace

class TestUnconfirmedWrites : public QObject {
    Q_OBJECT

    std::unique_ptr<TDvcParamsModel> Model;
    std::unique_ptr<QSignalSpy> Sent;
    std::unique_ptr<QSignalSpy> Confirmed;

    const TParamNode *node(const QString &Cmd) const { return Model->FindByCmd(Cmd); }
    QModelIndex rowOf(const QString &Cmd) const
    {
        const TParamNode *N = node(Cmd);
        // A value inside a one-row group is shown by the group's row.
        return Model->IndexOf(N->Parent && N->Parent->Type == GroupVal ? N->Parent : N);
    }
    int mark(const QString &Cmd) const { return Model->data(rowOf(Cmd), WriteMarkRole).toInt(); }
    /// The note beside the value of Cmd in its row.
    QString noteOf(const QString &Cmd) const
    {
        const QModelIndex Row = rowOf(Cmd);
        const QStringList Notes = Model->data(Row, ValueNotesRole).toStringList();
        const QStringList Texts = Model->data(Row, ValueTextsRole).toStringList();
        if (Notes.size() != Texts.size())
            return QStringLiteral("(notes and texts differ: %1 and %2)").arg(Notes.size()).arg(Texts.size());
        const TParamNode *N = node(Cmd);
        if (N->Parent->Type != GroupVal)
            return Notes.value(0);
        int Line = 0;
        for (const TParamNode *Child : N->Parent->Children) {
            if (Child == N)
                return Notes.value(Line);
            if (!(Child->Flags & (BtRSens | BtLink | BtTermo)) && Child->Type != ButtonWiFi)
                Line += DisplayTexts(*Child).size();
        }
        return QStringLiteral("(not found)");
    }
    QStringList sentCmds() const
    {
        QStringList L;
        for (const QList<QVariant> &A : *Sent) {
            const TCmdData C = A.at(0).value<TCmdData>();
            L << C.Cmd + QLatin1Char(' ') + C.Prm + (C.Value.isEmpty() ? QString() : QLatin1Char('=') + C.Value);
        }
        return L;
    }
    TCmdData lastSent() const { return Sent->last().at(0).value<TCmdData>(); }
    /// The device confirms the write and, asked, gives back the value written.
    void confirm(const TCmdData &W)
    {
        const int Before = Sent->size();
        Model->OnCmdResult(answered(W));
        for (int I = Before; I < Sent->size(); ++I) {
            const TCmdData C = Sent->at(I).at(0).value<TCmdData>();
            if (C.Cmd == QLatin1String("R") && C.Prm == W.Prm)
                Model->OnCmdResult(result(QStringLiteral("R"), C.Prm, W.Value));
        }
    }
    /// Reads the row of Cmd as a view would and answers every read it sent.
    void readRow(const QString &Cmd, const QHash<QString, QString> &Answers)
    {
        const int Before = Sent->size();
        Model->data(rowOf(Cmd), ValueTextsRole);
        for (int I = Before; I < Sent->size(); ++I) {
            const TCmdData C = Sent->at(I).at(0).value<TCmdData>();
            Model->OnCmdResult(result(QStringLiteral("R"), C.Prm, Answers.value(C.Prm, QStringLiteral("0"))));
        }
    }

private slots:
    void initTestCase() { RegisterMetaTypes(); }
    void init()
    {
        Model = std::make_unique<TDvcParamsModel>();
        Model->LoadSchema(DvcModel::Pelkan);
        Sent = std::make_unique<QSignalSpy>(Model.get(), &TDvcParamsModel::SignSendCmd);
        Confirmed = std::make_unique<QSignalSpy>(Model.get(), &TDvcParamsModel::SignWriteConfirmed);
        readRow(QStringLiteral("ZNM-1"), {{QStringLiteral("ZNM-1"), QStringLiteral("Склад")}});
        readRow(QStringLiteral("ZNM-2"), {{QStringLiteral("ZNM-2"), QStringLiteral("Офис")},
                                          {QStringLiteral("ZSN-2"), QStringLiteral("1234567")}});
        Sent->clear();
    }
    void cleanup()
    {
        Confirmed.reset();
        Sent.reset();
        Model.reset();
    }

    void writeMadeWhileAwayWaitsUntilAnswered()
    {
        QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZNM-1"), QStringLiteral("Цех")));
        // With the device there, a write on its way is not waiting for anything.
        QCOMPARE(mark(QStringLiteral("ZNM-1")), int(NoWriteMark));
        QCOMPARE(noteOf(QStringLiteral("ZNM-1")), QString());
        confirm(lastSent());
        QCOMPARE(mark(QStringLiteral("ZNM-1")), int(WrittenMark));

        Model->SetLinkState(DvcStat::NoLink);
        QVERIFY(Model->IsDeviceAway());
        QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZNM-1"), QStringLiteral("Гараж")));
        // The new value is shown, and beside it that it has not reached the device.
        QVERIFY(Model->data(rowOf(QStringLiteral("ZNM-1")), ValueTextsRole).toStringList().contains(QStringLiteral("Гараж")));
        QCOMPARE(mark(QStringLiteral("ZNM-1")), int(WaitingMark));
        QCOMPARE(noteOf(QStringLiteral("ZNM-1")), ValueText::Waiting);
        QCOMPARE(noteOf(QStringLiteral("ZBR-1")), QString());
        // The folders above tell it too, over the written mark of the earlier write.
        QCOMPARE(Model->data(rowOf(QStringLiteral("ZNM-1")).parent(), WriteMarkRole).toInt(), int(WaitingMark));

        // Back again: it waits until the device answers it.
        Model->SetLinkState(DvcStat::Ok);
        QCOMPARE(mark(QStringLiteral("ZNM-1")), int(WaitingMark));
        confirm(lastSent());
        QCOMPARE(mark(QStringLiteral("ZNM-1")), int(WrittenMark));
        QCOMPARE(noteOf(QStringLiteral("ZNM-1")), QString());
        QCOMPARE(Confirmed->size(), 2);
    }

    void writeOnItsWayWhenTheDeviceGoesWaitsToo()
    {
        QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZNM-2"), QStringLiteral("Касса")));
        const TCmdData W = lastSent();
        Model->SetLinkState(DvcStat::NoLink);
        QCOMPARE(mark(QStringLiteral("ZNM-2")), int(WaitingMark));
        QCOMPARE(noteOf(QStringLiteral("ZNM-2")), ValueText::Waiting);
        // It fails in the end: failed, not waiting.
        Model->OnCmdResult(answered(W, LinkErr::NoReply));
        QCOMPARE(mark(QStringLiteral("ZNM-2")), int(FailedMark));
        QCOMPARE(noteOf(QStringLiteral("ZNM-2")), QString());
        QCOMPARE(Confirmed->size(), 0);
    }

    void editsRefusedForTheKeyAreKeptAndSentAgain()
    {
        QSignalSpy Refreshed(Model.get(), &TDvcParamsModel::SignRefreshData);
        QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZNM-1"), QStringLiteral("Цех")));
        QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZNM-2"), QStringLiteral("Касса")));
        const TCmdData First = Sent->at(0).at(0).value<TCmdData>();
        // A read on its way, dropped by the link with the rest of its queue.
        Model->data(rowOf(QStringLiteral("ZBR-3")), ValueTextsRole);
        QCOMPARE(node(QStringLiteral("ZBR-3"))->State, int(Requested));

        Model->OnCmdResult(answered(First, DvcErr::Encryption));
        Model->TakeKeyRefusal();
        QVERIFY(Model->IsKeyRefused());
        QCOMPARE(Model->UnwrittenNames(), (QStringList{QStringLiteral("ZNM-1"), QStringLiteral("ZNM-2")}));
        for (const QString &Cmd : {QStringLiteral("ZNM-1"), QStringLiteral("ZNM-2")}) {
            QCOMPARE(mark(Cmd), int(UnwrittenMark));
            QCOMPARE(noteOf(Cmd), ValueText::Unwritten);
        }
        // The edits stay on show, not "Ошибка!".
        QVERIFY(Model->data(rowOf(QStringLiteral("ZNM-1")), ValueTextsRole).toStringList().contains(QStringLiteral("Цех")));
        QCOMPARE(node(QStringLiteral("ZBR-3"))->State, int(NotRead));
        QCOMPARE(Confirmed->size(), 0);

        // Nothing goes out until there is a key: an edit made now is kept with the others,
        // a read waits.
        Sent->clear();
        QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZBR-1"), QStringLiteral("2")));
        Model->data(rowOf(QStringLiteral("ZBR-3")), ValueTextsRole);
        QCOMPARE(Sent->size(), 0);
        QCOMPARE(mark(QStringLiteral("ZBR-1")), int(UnwrittenMark));

        QCOMPARE(Model->ResendUnwritten(), 3);
        // Texts go to the device quoted.
        QCOMPARE(sentCmds(), (QStringList{QStringLiteral("W ZNM-1=\"Цех\""), QStringLiteral("W ZNM-2=\"Касса\""),
                                          QStringLiteral("W ZBR-1=2")}));
        QVERIFY(Model->UnwrittenNames().isEmpty());
        const QList<QList<QVariant>> Writes = *Sent;
        for (int I = 0; I < 3; ++I)
            confirm(Writes.at(I).at(0).value<TCmdData>());
        QCOMPARE(mark(QStringLiteral("ZNM-2")), int(WrittenMark));
        QCOMPARE(Confirmed->size(), 3);
        const TParamChange C = Confirmed->at(1).at(0).value<TParamChange>();
        QCOMPARE(C.Cmd, QStringLiteral("ZNM-2"));
        QCOMPARE(C.OldValue, QStringLiteral("Офис"));
        QCOMPARE(C.NewValue, QStringLiteral("Касса"));
        // Reads go out again.
        Model->data(rowOf(QStringLiteral("ZBR-3")), ValueTextsRole);
        QVERIFY(sentCmds().contains(QStringLiteral("R ZBR-3")));
    }

    void editsKeptWhenNoNewKeyIsGiven()
    {
        QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZNM-1"), QStringLiteral("Цех")));
        Model->OnCmdResult(answered(lastSent(), DvcErr::MustEncrypt));
        Model->TakeKeyRefusal();
        Model->KeepUnwritten();
        QVERIFY(!Model->IsKeyRefused());
        QCOMPARE(mark(QStringLiteral("ZNM-1")), int(UnwrittenMark));
        // A read of the row brings what the device holds, but the edit stays on show.
        Model->OnCmdResult(result(QStringLiteral("R"), QStringLiteral("ZNM-1"), QStringLiteral("Склад")));
        QCOMPARE(node(QStringLiteral("ZNM-1"))->Value, QStringLiteral("Цех"));
        QCOMPARE(noteOf(QStringLiteral("ZNM-1")), ValueText::Unwritten);
        // Saving the same value again is a write, not "nothing changed".
        Sent->clear();
        QVERIFY(Model->SetParamValueByCmd(QStringLiteral("ZNM-1"), QStringLiteral("Цех")));
        QCOMPARE(sentCmds(), QStringList{QStringLiteral("W ZNM-1=\"Цех\"")});
        QCOMPARE(mark(QStringLiteral("ZNM-1")), int(NoWriteMark));
    }

    void confirmedBindingChangesItsRows()
    {
        const TCmdData Gs = bindingSave(QStringLiteral("4"));
        Model->ExpectConfirm(Gs, {rowChange(QStringLiteral("ZSN-2"), QStringLiteral("0")),
                                  rowChange(QStringLiteral("ZSN-4"), QStringLiteral("1234567"))});
        QVERIFY(Model->HasWrites());
        // Nothing changes before the device says so; another command's result is no answer.
        QCOMPARE(node(QStringLiteral("ZSN-2"))->Value, QStringLiteral("1234567"));
        Model->OnCmdResult(bindingSave(QStringLiteral("5")));
        QCOMPARE(Confirmed->size(), 0);

        Model->OnCmdResult(Gs);
        QCOMPARE(node(QStringLiteral("ZSN-2"))->Value, QStringLiteral("0"));
        QCOMPARE(node(QStringLiteral("ZSN-4"))->Value, QStringLiteral("1234567"));
        QCOMPARE(node(QStringLiteral("ZSN-4"))->State, int(Valid));
        QCOMPARE(mark(QStringLiteral("ZSN-4")), int(WrittenMark));
        QCOMPARE(Confirmed->size(), 2);
        const TParamChange Lost = Confirmed->at(0).at(0).value<TParamChange>();
        QCOMPARE(Lost.Cmd, QStringLiteral("ZSN-2"));
        QVERIFY(Lost.OldKnown);
        QCOMPARE(Lost.OldValue, QStringLiteral("1234567"));
        QCOMPARE(Lost.NewValue, QStringLiteral("0"));
        const TParamChange New = Confirmed->at(1).at(0).value<TParamChange>();
        QCOMPARE(New.Cmd, QStringLiteral("ZSN-4"));
        QVERIFY(!New.OldKnown);
        // Answered once only.
        Model->OnCmdResult(Gs);
        QCOMPARE(Confirmed->size(), 2);
    }

    void refusedCommandChangesNothing()
    {
        TCmdData Gs = bindingSave(QStringLiteral("5"));
        Model->ExpectConfirm(Gs, {rowChange(QStringLiteral("UKF-5"), QStringLiteral("1"))});
        Gs.Error = 24;
        Model->OnCmdResult(Gs);
        QCOMPARE(Confirmed->size(), 0);
        QVERIFY(node(QStringLiteral("UKF-5"))->Value != QStringLiteral("1"));
        QCOMPARE(mark(QStringLiteral("UKF-5")), int(FailedMark));
    }

    void secretAndRowlessChangesAreReported()
    {
        const TCmdData Gs = bindingSave(QStringLiteral("5"));
        const TParamChange Key = rowChange(QStringLiteral("UKF-5"), QStringLiteral("1"));
        Model->ExpectConfirm(Gs, {Key});
        TCmdData Ma(QStringLiteral("MA 3,1,0,2"));
        TParamChange Options;
        Options.Cmd = QStringLiteral("MA-3");
        Options.OldValue = QStringLiteral("Мощность: Максимальная");
        Options.NewValue = QStringLiteral("Мощность: -3дБ");
        Options.OldKnown = true;
        Model->ExpectConfirm(Ma, {Options});
        // Answered in the order the device took them.
        Model->OnCmdResult(Gs);
        Model->OnCmdResult(Ma);
        QCOMPARE(Confirmed->size(), 2);
        const TParamChange K = Confirmed->at(0).at(0).value<TParamChange>();
        QVERIFY(K.Secret);
        QVERIFY(K.NewValue.isEmpty() && K.OldValue.isEmpty());
        QCOMPARE(node(QStringLiteral("UKF-5"))->Value, QStringLiteral("1"));
        const TParamChange O = Confirmed->at(1).at(0).value<TParamChange>();
        QCOMPARE(O.Cmd, QStringLiteral("MA-3"));
        QCOMPARE(O.NewValue, QStringLiteral("Мощность: -3дБ"));
        QVERIFY(O.OldKnown);
        // A new tree forgets what was expected of the old one.
        Model->ExpectConfirm(Gs, {Key});
        Model->LoadSchema(DvcModel::Pelkan);
        Model->OnCmdResult(Gs);
        QCOMPARE(Confirmed->size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestUnconfirmedWrites)
#include "tst_unconfirmedwrites.moc"

/*
 * Checks the sound player through a recording sink, then once with its real output. TSound maps
 * ids 1 to 5 to raw sample resources; a play resets the sink and, for a known id, hands it an
 * opened source to start. The player takes over the sink it is given and registers itself in the
 * Sound global until it is destroyed, so the tests keep one player at a time. The resource files
 * and the output format are checked separately against the same layout: stereo, 16 bits, 44.1 kHz.
 */
#include "ui/AudioOutputSink.h"
#include "ui/Sound.h"
#include "ui/SoundSink.h"

#include <QFile>
#include <QPointer>
#include <QtTest>

namespace {

/// Records what the player asks of its output; "plays" by reading a little of the source.
class TRecordingSink : public TSoundSink
{
public:
    struct TStart {
        QString Name;
        qint64 Pos;
    };
    int Resets = 0;
    QList<TStart> Starts;
    // Borrowed from the player, and dropped on Reset so that a silenced sink can be told from a
    // playing one.
    QIODevice *Playing = nullptr;

    void Reset() override
    {
        ++Resets;
        Playing = nullptr;
    }
    void Start(QIODevice *Source) override
    {
        auto *F = qobject_cast<QFile *>(Source);
        Starts.append({F != nullptr ? F->fileName() : QString(), Source->pos()});
        Playing = Source;
        // Moves the source off its start. Without this, a player that forgot to rewind would still
        // show position 0 at the next Start.
        Source->read(4096);
    }
};

} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void resourcesArePcmFrames_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("switch") << 1 << ":/Resource/Sound/Switch.pcm";
        QTest::newRow("cmd") << 2 << ":/Resource/Sound/Cmd.pcm";
        QTest::newRow("tick") << 3 << ":/Resource/Sound/Tick.pcm";
        QTest::newRow("error") << 4 << ":/Resource/Sound/Error.pcm";
        QTest::newRow("event") << 5 << ":/Resource/Sound/Event.pcm";
    }
    void resourcesArePcmFrames()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QCOMPARE(TSound::ResourceName(id), name);
        QFile F(name);
        QVERIFY2(F.open(QIODevice::ReadOnly), qPrintable(name));
        const qint64 Bytes = F.size();
        // Whole stereo 16-bit frames, and well under a second of 44.1 kHz.
        QVERIFY(Bytes > 0);
        // A frame is two channels of two bytes; a remainder would mean a cut sample or swapped
        // channels.
        QCOMPARE(Bytes % 4, 0);
        QVERIFY(Bytes < 44100 * 4);
        // Soft edges: the first and last frames are quiet.
        const QByteArray Data = F.readAll();
        const auto *Samples = reinterpret_cast<const qint16 *>(Data.constData());
        const int Count = Data.size() / 2;
        // Samples are interleaved, so the first two values are the left and right of the first
        // frame, and the last two those of the final frame.
        QVERIFY(qAbs(Samples[0]) < 300 && qAbs(Samples[1]) < 300);
        QVERIFY(qAbs(Samples[Count - 1]) < 300 && qAbs(Samples[Count - 2]) < 300);
        int Peak = 0;
        // The sample is widened to int before qAbs, because 32768, the magnitude of the lowest
        // 16-bit value, does not fit in 16 bits.
        for (int I = 0; I < Count; ++I)
            Peak = qMax(Peak, qAbs(int(Samples[I])));
        QVERIFY2(Peak > 3000, "audible");
        QVERIFY2(Peak < 32000, "not clipped");
    }

    void unknownIdsHaveNoResource()
    {
        QVERIFY(TSound::ResourceName(0).isEmpty());
        QVERIFY(TSound::ResourceName(6).isEmpty());
        QVERIFY(TSound::ResourceName(-1).isEmpty());
    }

    void secondPlayCutsFirstAndStartsFromItsBeginning()
    {
        // Not deleted here: the player owns the sink and destroys it with itself, as
        // destructorClearsPointerAndSink shows.
        auto *Sink = new TRecordingSink;
        TSound S(Sink);
        QCOMPARE(Sound, &S);
        S.Play(TSound::Switch);
        S.Play(TSound::Switch);
        S.Play(TSound::Event);
        // Even the first play resets the sink, hence three resets for three plays.
        QCOMPARE(Sink->Resets, 3);
        QCOMPARE(Sink->Starts.size(), 3);
        QCOMPARE(Sink->Starts[0].Name, QStringLiteral(":/Resource/Sound/Switch.pcm"));
        QCOMPARE(Sink->Starts[1].Name, QStringLiteral(":/Resource/Sound/Switch.pcm"));
        QCOMPARE(Sink->Starts[2].Name, QStringLiteral(":/Resource/Sound/Event.pcm"));
        for (const auto &Start : Sink->Starts)
            QCOMPARE(Start.Pos, qint64(0));
    }

    void otherIdsOnlySilence_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("0") << 0;
        QTest::newRow("6") << 6;
        QTest::newRow("-1") << -1;
    }
    void otherIdsOnlySilence()
    {
        QFETCH(int, id);
        auto *Sink = new TRecordingSink;
        TSound S(Sink);
        S.Play(TSound::Tick);
        QVERIFY(Sink->Playing != nullptr);
        S.Play(id);
        // One reset comes from Tick and one from the unknown id, which stops the running sound but
        // starts nothing.
        QCOMPARE(Sink->Resets, 2);
        QCOMPARE(Sink->Starts.size(), 1);
        QVERIFY(Sink->Playing == nullptr);
    }

    void destructorClearsPointerAndSink()
    {
        auto *Sink = new TRecordingSink;
        QPointer<TSoundSink> Watch = Sink;
        {
            TSound S(Sink);
            QCOMPARE(Sound, &S);
        }
        QVERIFY(Sound == nullptr);
        QVERIFY(Watch.isNull());
    }

    void realOutputWithoutDeviceNeitherBlocksNorFails()
    {
        // A blocking output would hold the test until its time limit; no wall-clock bound
        // here, as loading the audio back end on a busy machine takes what it takes.
        {
            TSound S;
            // Runs through the five known ids and the unknown ones on either side, with no pause,
            // so a play has to cut off the one before it.
            for (int Id = 0; Id <= 6; ++Id)
                S.Play(Id);
            S.Play(TSound::Switch);
            S.Play(TSound::Tick);
            QTest::qWait(100);
            S.Play(TSound::None);
        }
        QVERIFY(Sound == nullptr);
    }

    void outputFormat()
    {
        const QAudioFormat F = TAudioOutputSink::Format();
        QCOMPARE(F.sampleRate(), 44100);
        QCOMPARE(F.channelCount(), 2);
        QCOMPARE(F.bytesPerFrame(), 4);
        // Qt 6 knows raw samples only, in the machine's byte order; Qt 5 names all of it.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        QCOMPARE(F.sampleFormat(), QAudioFormat::Int16);
        QCOMPARE(QSysInfo::ByteOrder, QSysInfo::LittleEndian);
#else
        QCOMPARE(F.sampleSize(), 16);
        QCOMPARE(F.byteOrder(), QAudioFormat::LittleEndian);
        QCOMPARE(F.sampleType(), QAudioFormat::SignedInt);
        QCOMPARE(F.codec(), QStringLiteral("audio/pcm"));
#endif
    }
};

QTEST_MAIN(TestSound)
#include "tst_sound.moc"

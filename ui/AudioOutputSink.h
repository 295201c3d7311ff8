#pragma once

#include "ui/SoundSink.h"

#include <QAudio>
#include <QAudioFormat>

// Qt 6 calls the raw sample output QAudioSink; Qt 5 called it QAudioOutput (a name Qt 6
// gives to something else).
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
class QAudioSink;
using TQtAudioSink = QAudioSink;
#else
class QAudioOutput;
using TQtAudioSink = QAudioOutput;
#endif

/// The default audio output, for 44.1 kHz stereo signed 16-bit little-endian samples.
/// Without a usable device it stays idle and reports nothing.
class TAudioOutputSink : public TSoundSink
{
    Q_OBJECT

public:
    explicit TAudioOutputSink(QObject *Parent = nullptr);
    ~TAudioOutputSink() override;

    static QAudioFormat Format();

    void Reset() override;
    void Start(QIODevice *Source) override;

private slots:
    void OnStateChanged(QAudio::State S);

private:
    TQtAudioSink *Output = nullptr;
};

#pragma once

#include "ui/SoundSink.h"

#include <QAudio>
#include <QAudioFormat>

class QAudioOutput;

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
    QAudioOutput *Output = nullptr;
};

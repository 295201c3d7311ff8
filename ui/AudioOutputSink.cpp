#include "ui/AudioOutputSink.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>

namespace {
constexpr int kBufferBytes = 16384;
}

TAudioOutputSink::TAudioOutputSink(QObject *Parent) : TSoundSink(Parent)
{
    // Whether the device claims to support the format changes nothing: it is tried anyway.
    const QAudioDeviceInfo Device = QAudioDeviceInfo::defaultOutputDevice();
    Output = new QAudioOutput(Device, Format(), this);
    Output->setBufferSize(kBufferBytes);
    Output->setVolume(1.0);
    connect(Output, &QAudioOutput::stateChanged, this, &TAudioOutputSink::OnStateChanged);
}

TAudioOutputSink::~TAudioOutputSink()
{
    Output->stop();
}

QAudioFormat TAudioOutputSink::Format()
{
    QAudioFormat F;
    F.setSampleRate(44100);
    F.setChannelCount(2);
    F.setSampleSize(16);
    F.setByteOrder(QAudioFormat::LittleEndian);
    F.setSampleType(QAudioFormat::SignedInt);
    F.setCodec(QStringLiteral("audio/pcm"));
    return F;
}

void TAudioOutputSink::Reset()
{
    Output->reset();
}

void TAudioOutputSink::Start(QIODevice *Source)
{
    Output->start(Source);
}

void TAudioOutputSink::OnStateChanged(QAudio::State)
{
    // Feedback sounds: an output that fails or runs dry needs no handling.
}

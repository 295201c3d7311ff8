#include "ui/AudioOutputSink.h"

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#else
#include <QAudioDeviceInfo>
#include <QAudioOutput>
#endif

namespace {
constexpr int kBufferBytes = 16384;
}

TAudioOutputSink::TAudioOutputSink(QObject *Parent) : TSoundSink(Parent)
{
    // Whether the device claims to support the format changes nothing: it is tried anyway.
    // Without one (a null device) the output fails at its start and stays stopped.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QAudioDevice Device = QMediaDevices::defaultAudioOutput();
#else
    const QAudioDeviceInfo Device = QAudioDeviceInfo::defaultOutputDevice();
#endif
    Output = new TQtAudioSink(Device, Format(), this);
    Output->setBufferSize(kBufferBytes);
    Output->setVolume(1.0);
    connect(Output, &TQtAudioSink::stateChanged, this, &TAudioOutputSink::OnStateChanged);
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
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 has only raw samples, in the machine's byte order (little-endian where this runs).
    F.setSampleFormat(QAudioFormat::Int16);
#else
    F.setSampleSize(16);
    F.setByteOrder(QAudioFormat::LittleEndian);
    F.setSampleType(QAudioFormat::SignedInt);
    F.setCodec(QStringLiteral("audio/pcm"));
#endif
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

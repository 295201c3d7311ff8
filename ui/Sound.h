#pragma once

#include <QFile>
#include <QObject>

#include <array>

class TSoundSink;

/// Short feedback sounds from raw PCM resources; a new sound cuts off the one playing.
class TSound : public QObject
{
    Q_OBJECT

public:
    enum TSoundId : int {
        None = 0,
        Switch = 1,
        Cmd = 2,
        Tick = 3,
        Error = 4,
        Event = 5,
    };

    /// Plays on the default audio output, or on the given sink (taken over).
    explicit TSound(TSoundSink *Output = nullptr, QObject *Parent = nullptr);
    ~TSound() override;

    /// Stops the sound playing and starts the one of the id; any other id only stops.
    void Play(int Id);

    /// The resource of a sound id, empty for an unknown one.
    static QString ResourceName(int Id);

private:
    TSoundSink *Sink = nullptr;
    std::array<QFile, 5> Files;
};

/// The one sound player, or null.
extern TSound *Sound;

/// Plays the sound on the program's player; nothing when there is none.
void PlaySound(int Id);

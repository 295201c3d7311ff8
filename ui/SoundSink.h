#pragma once

#include <QObject>

class QIODevice;

/// Where `TSound` sends its samples: the audio output in the program, a recorder in tests.
class TSoundSink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Stops whatever is playing, at once.
    virtual void Reset() = 0;
    /// Starts playing the samples of the source from its current position.
    virtual void Start(QIODevice *Source) = 0;
};

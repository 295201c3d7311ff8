#pragma once

#include "ui/Sound.h"
#include "ui/SoundSink.h"

#include <QFile>
#include <QList>

/// A sound sink that notes which sounds were started, by id; give it to a `TSound`.
class TSoundRecorder : public TSoundSink
{
public:
    QList<int> Played;

    void Reset() override {}
    void Start(QIODevice *Source) override
    {
        const auto *File = qobject_cast<QFile *>(Source);
        const QString Name = File ? File->fileName() : QString();
        for (int Id = TSound::Switch; Id <= TSound::Event; ++Id) {
            if (Name == TSound::ResourceName(Id)) {
                Played << Id;
                return;
            }
        }
        Played << TSound::None;
    }
};

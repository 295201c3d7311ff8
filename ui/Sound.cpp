/*
 * Plays short samples from resource files opened once in the constructor and reused for each play.
 * The latest player built registers itself as the global one, through which the free function
 * plays.
 */
#include "ui/Sound.h"

#include "ui/AudioOutputSink.h"
#include "ui/MediaResources.h"

TSound *Sound = nullptr;

namespace {
const char *const kResources[] = {
    ":/Resource/Sound/Switch.pcm", ":/Resource/Sound/Cmd.pcm",   ":/Resource/Sound/Tick.pcm",
    ":/Resource/Sound/Error.pcm",  ":/Resource/Sound/Event.pcm",
};
}

TSound::TSound(TSoundSink *Output, QObject *Parent) : QObject(Parent), Sink(Output)
{
    InitMediaResources();
    for (int Id = Switch; Id <= Event; ++Id) {
        QFile &F = Files[static_cast<size_t>(Id - 1)];
        F.setFileName(ResourceName(Id));
        F.open(QIODevice::ReadOnly);
    }
    if (Sink == nullptr)
        Sink = new TAudioOutputSink(this);
    else
        Sink->setParent(this);
    Sound = this;
}

TSound::~TSound()
{
    if (Sound == this)
        Sound = nullptr;
    // The sink may still be reading one of the files, so it stops before they close.
    Sink->Reset();
    for (QFile &F : Files)
        F.close();
    delete Sink;
}

QString TSound::ResourceName(int Id)
{
    if (Id < Switch || Id > Event)
        return QString();
    // Ids start at 1 and the table at 0: id 3 takes entry 2, Tick.pcm.
    return QLatin1String(kResources[Id - 1]);
}

void TSound::Play(int Id)
{
    // Stopping comes before the id check, so that None silences the current sound.
    Sink->Reset();
    if (Id < Switch || Id > Event)
        return;
    QFile &F = Files[static_cast<size_t>(Id - 1)];
    // A sound missing from the build stays silent rather than feeding a closed file.
    if (!F.isOpen())
        return;
    // An earlier play leaves the file position wherever reading stopped.
    F.seek(0);
    Sink->Start(&F);
}

void PlaySound(int Id)
{
    if (Sound)
        Sound->Play(Id);
}

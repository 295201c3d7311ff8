// Writes the program's built-in images, the frames of its two animations and its sounds.
// Usage: korvisa-mediagen <images folder> <sound folder> <frames folder>

#include "Drawings.h"
#include "Sounds.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// Reports a failure with its path on stderr and returns false, leaving it to the caller to carry
// on with the other files.
bool saveImage(const QImage &I, const QString &Path)
{
    if (I.save(Path, "PNG"))
        return true;
    QTextStream(stderr) << "cannot write " << Path << '\n';
    return false;
}

bool saveBytes(const QByteArray &Data, const QString &Path)
{
    QFile F(Path);
    // The test short-circuits, so nothing is written to a file that did not open, and a partial
    // write counts as a failure.
    if (F.open(QIODevice::WriteOnly) && F.write(Data) == Data.size())
        return true;
    QTextStream(stderr) << "cannot write " << Path << '\n';
    return false;
}

// Numbers the files from 000.png with three digits, so sorting by name gives the playing order up
// to 1000 frames. An empty list succeeds.
bool saveFrames(const QList<QImage> &Frames, const QString &Folder)
{
    QDir().mkpath(Folder);
    bool Ok = true;
    // The save stands left of &&, so it runs even after an earlier failure; the other way round,
    // one bad file would skip the rest.
    for (int I = 0; I < Frames.size(); ++I)
        Ok = saveImage(Frames[I], QStringLiteral("%1/%2.png").arg(Folder).arg(I, 3, 10, QLatin1Char('0'))) && Ok;
    return Ok;
}

} // namespace

// Exits with 0 when every file was written, 1 when at least one failed and 2 for a wrong argument
// count.
int main(int argc, char *argv[])
{
    QGuiApplication App(argc, argv);
    const QStringList Args = App.arguments();
    // Four, because the program's own name is the first argument.
    if (Args.size() != 4) {
        QTextStream(stderr) << "usage: korvisa-mediagen <images folder> <sound folder> <frames folder>\n";
        return 2;
    }
    const QString Images = Args[1];
    const QString SoundDir = Args[2];
    const QString FramesDir = Args[3];
    // The folders must exist before the first save, since neither QImage nor QFile creates them. A
    // folder that cannot be made shows up as failed saves.
    for (const QString &D : {Images, SoundDir, FramesDir})
        QDir().mkpath(D);

    bool Ok = true;
    // Captures Ok by reference and collects every result in it, so one run names all the files
    // that could not be written.
    auto Image = [&](const QImage &I, const QString &Name) { Ok = saveImage(I, Images + QLatin1Char('/') + Name) && Ok; };
    for (const int S : {32, 48, 64, 96, 128, 192}) {
        Image(Drawings::ErrorIcon(S), QStringLiteral("Error%1.png").arg(S));
        Image(Drawings::WarningIcon(S), QStringLiteral("Warning%1.png").arg(S));
    }
    Image(Drawings::Switch(true), QStringLiteral("SwitchOn.png"));
    Image(Drawings::Switch(false), QStringLiteral("SwitchOff.png"));
    Image(Drawings::BranchArrow(true), QStringLiteral("Extended.png"));
    Image(Drawings::BranchArrow(false), QStringLiteral("Collapsed.png"));
    Image(Drawings::Lamp(QColor(0x2E, 0xB8, 0x3E)), QStringLiteral("GreenLed.png"));
    Image(Drawings::Lamp(QColor(0xF0, 0xC0, 0x1C)), QStringLiteral("YellowLed.png"));
    Image(Drawings::Lamp(QColor(0xDC, 0x32, 0x2F)), QStringLiteral("RedLed.png"));
    Image(Drawings::Lamp(QColor(0x9A, 0x9A, 0xA0)), QStringLiteral("GreyLed.png"));
    Image(Drawings::FileLamp(), QStringLiteral("FileLed.png"));
    Image(Drawings::MenuButton(), QStringLiteral("BtMenu.png"));
    Image(Drawings::BackButton(), QStringLiteral("BtBack.png"));
    Image(Drawings::Lock(), QStringLiteral("LockS.png"));
    Image(Drawings::Connected(), QStringLiteral("Wing.png"));
    for (const int S : {16, 32, 48, 64, 128, 256})
        Image(Drawings::AppIcon(S), QStringLiteral("AppIcon%1.png").arg(S));

    // The selection screen is white; the binding screens are RGB(255, 244, 255).
    Ok = saveFrames(Drawings::WaitingFrames(Qt::white), FramesDir + QStringLiteral("/Waiting")) && Ok;
    Ok = saveFrames(Drawings::WaiterFrames(QColor(255, 244, 255)), FramesDir + QStringLiteral("/WaiterUOO")) && Ok;

    auto Pcm = [&](const QByteArray &Data, const QString &Name) { Ok = saveBytes(Data, SoundDir + QLatin1Char('/') + Name) && Ok; };
    Pcm(Sounds::Switch(), QStringLiteral("Switch.pcm"));
    Pcm(Sounds::Cmd(), QStringLiteral("Cmd.pcm"));
    Pcm(Sounds::Tick(), QStringLiteral("Tick.pcm"));
    Pcm(Sounds::Error(), QStringLiteral("Error.pcm"));
    Pcm(Sounds::Event(), QStringLiteral("Event.pcm"));
    return Ok ? 0 : 1;
}

// The screenshot tour: one run through the demo writes a picture of every screen, each a
// real drawing of the window (not blank, not one flat colour).
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kScreens{
    "select.png", "about.png", "password.png", "panel.png", "params-tree.png",
    "params-edit-number.png", "params-edit-slider.png", "params-edit-choice.png", "params-edit-switch.png",
    "params-edit-bitfields.png", "params-edit-text.png", "params-edit-phone.png", "params-edit-address.png",
    "params-edit-list.png", "params-edit-key.png", "params-edit-sensor.png", "params-edit-thermo.png",
    "params-edit-wifi.png", "params-edit-mac.png", "params-edit-bitlist.png", "select-dialog.png",
    "read-all.png", "search.png", "history.png", "history-restore.png",
    "bind.png", "sensor.png", "thermo.png", "wifi.png", "polls.png", "menu.png", "journal.png", "journal-open.png",
    "state.png", "file-dialog.png", "config-compare.png", "config-report.png", "waiting.png", "password-again.png",
    "offline-new.png", "offline-panel.png", "offline-disabled.png", "template-save.png", "register-list.png",
    "register-device.png"};

/// How many different colours a sample of the picture's pixels has.
int colours(const QImage &Image)
{
    QSet<QRgb> Seen;
    for (int y = 0; y < Image.height(); y += 3)
        for (int x = 0; x < Image.width(); x += 3)
            Seen.insert(Image.pixel(x, y));
    return Seen.size();
}

} // namespace

class TestTour : public QObject
{
    Q_OBJECT

private slots:
    void everyScreenDrawn()
    {
        QTemporaryDir Out;
        QProcess Tour;
        Tour.setProcessChannelMode(QProcess::MergedChannels);
        Tour.start(QStringLiteral(KORVISA_SCREENSHOTS_PATH), {Out.path()});
        QVERIFY(Tour.waitForFinished(120000));
        const QString Log = QString::fromLocal8Bit(Tour.readAll());
        QVERIFY2(Tour.exitStatus() == QProcess::NormalExit && Tour.exitCode() == 0, qPrintable(Log));

        QSet<QByteArray> Contents;
        for (const QString &Name : kScreens) {
            const QString Path = QDir(Out.path()).filePath(Name);
            const QImage Image(Path);
            QVERIFY2(!Image.isNull(), qPrintable(Name + QStringLiteral(" missing or unreadable")));
            QVERIFY2(Image.width() >= 320 && Image.height() >= 320, qPrintable(Name));
            // Text, frames and controls: a picture of a screen has many shades.
            QVERIFY2(colours(Image) > 16, qPrintable(Name));
            QFile F(Path);
            QVERIFY(F.open(QIODevice::ReadOnly));
            Contents.insert(F.readAll());
        }
        // Each picture is its own screen: no two files are the same.
        QCOMPARE(Contents.size(), kScreens.size());
        QVERIFY(Log.contains(QStringLiteral("screens %1").arg(kScreens.size())));
        // Nothing but the pictures is left behind.
        QCOMPARE(QDir(Out.path()).entryList(QDir::Files).size(), kScreens.size());
        QCOMPARE(QDir(Out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    void twiceTheDensityTwiceThePixels()
    {
        // On an X screen of 3840 x 2160 at 192 dpi the picture of the 540 x 880 window has
        // twice the pixels each way.
        QTemporaryDir Out;
        QProcess Tour;
        Tour.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The X platform plugin is unloaded before the leak check, so what its libraries keep
        // cannot be told from ours; the offscreen tour above checks the same screens for leaks.
        Env.insert(QStringLiteral("ASAN_OPTIONS"), Env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":detect_leaks=0"));
        Tour.setProcessEnvironment(Env);
        // The density told as a desktop tells it, which Qt 6 follows (Qt 5 reads the screen's
        // size too).
        Tour.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                                QStringLiteral("-screen 0 3840x2160x24 -dpi 192 -noreset"),
                                                QStringLiteral("bash"), QStringLiteral(KORVISA_XVFB_DPI_PATH),
                                                QStringLiteral("192"), QStringLiteral(KORVISA_SCREENSHOTS_PATH),
                                                Out.path(), QStringLiteral("--hidpi")});
        QVERIFY(Tour.waitForFinished(120000));
        const QString Log = QString::fromLocal8Bit(Tour.readAll());
        QVERIFY2(Tour.exitStatus() == QProcess::NormalExit && Tour.exitCode() == 0, qPrintable(Log));
        const QImage Image(QDir(Out.path()).filePath(QStringLiteral("hidpi.png")));
        QCOMPARE(Image.size(), QSize(1080, 1760));
        QVERIFY(colours(Image) > 16);
        QCOMPARE(QDir(Out.path()).entryList(QDir::Files), QStringList{QStringLiteral("hidpi.png")});
    }
};

QTEST_MAIN(TestTour)
#include "tst_tour.moc"

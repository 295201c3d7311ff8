// korvisa-soak [--seconds N] [--seed N] [--max-growth-kb N]: a bounded soak of the USB link
// against the simulated device; prints the counts it ran and exits 0 when all checks held.
#include "tools/soak/Soak.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QCommandLineParser Args;
    Args.addHelpOption();
    const QCommandLineOption Seconds(QStringLiteral("seconds"), QStringLiteral("How long to run."), QStringLiteral("N"),
                                     QStringLiteral("600"));
    const QCommandLineOption Seed(QStringLiteral("seed"), QStringLiteral("Seed of the random choices."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption Growth(QStringLiteral("max-growth-kb"),
                                    QStringLiteral("Resident growth after the warm-up still taken as flat."),
                                    QStringLiteral("N"), QStringLiteral("32768"));
    Args.addOptions({Seconds, Seed, Growth});
    Args.process(App);

    TSoak::TOptions Opt;
    Opt.Seconds = qMax(1, Args.value(Seconds).toInt());
    Opt.Seed = Args.value(Seed).toUInt();
    Opt.MaxGrowthKb = Args.value(Growth).toLongLong();
    TSoak Soak(Opt);
    return Soak.Run();
}

#include "batch/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <utility>

namespace {

const char kProgram[] = "korvisa-device";

struct TParser {
    QCommandLineParser P;
    QCommandLineOption Help{{QStringLiteral("h"), QStringLiteral("help")}, QString()};
    QCommandLineOption Version{{QStringLiteral("v"), QStringLiteral("version")}, QString()};
    QCommandLineOption Port{QStringLiteral("port"), QString(), QStringLiteral("path")};
    QCommandLineOption Save{QStringLiteral("save"), QString(), QStringLiteral("file")};
    QCommandLineOption Load{QStringLiteral("load"), QString(), QStringLiteral("file")};
    QCommandLineOption Diff{QStringLiteral("diff"), QString(), QStringLiteral("file")};
    QCommandLineOption Secrets{QStringLiteral("with-secrets"), QString()};
    QCommandLineOption Register{QStringLiteral("register"), QString(), QStringLiteral("file")};
    QCommandLineOption Export{QStringLiteral("export-register"), QString(), QStringLiteral("file")};

    TParser()
    {
        // Qt's own options are single-dash words ("-platform"); they must not read as
        // bundles of letters.
        P.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        P.addOption(Help);
        P.addOption(Version);
        P.addOption(Port);
        P.addOption(Save);
        P.addOption(Load);
        P.addOption(Diff);
        P.addOption(Secrets);
        P.addOption(Register);
        P.addOption(Export);
    }

    int BatchCount() const
    {
        return int(P.isSet(Save)) + int(P.isSet(Load)) + int(P.isSet(Diff)) + int(P.isSet(Export));
    }
};

TCommandLine finished(int Code, const QString &Output, const QString &Error = QString())
{
    TCommandLine C;
    C.Exit = true;
    C.ExitCode = Code;
    C.Output = Output;
    C.Error = Error;
    return C;
}

TCommandLine usageError(const QString &What)
{
    return finished(TCommandLine::kUsageError, QString(),
                    QLatin1String(kProgram) + QStringLiteral(": ") + What + QStringLiteral(" (--help: справка)"));
}

/// A port given by name only ("ttyUSB0") is looked for in /dev, as the serial library does.
bool portExists(const QString &Port)
{
    if (Port.contains(QLatin1Char('/')))
        return QFileInfo::exists(Port);
    return QFileInfo::exists(QStringLiteral("/dev/") + Port);
}

TCommandLine helpOrVersion(const TParser &T)
{
    if (T.P.isSet(T.Help))
        return finished(0, TCommandLine::HelpText());
    if (T.P.isSet(T.Version))
        return finished(0, QLatin1String(kProgram) + QStringLiteral(" ") + QStringLiteral(KORVISA_VERSION) +
                               QLatin1Char('\n'));
    return TCommandLine();
}

} // namespace

QString TCommandLine::HelpText()
{
    return QStringLiteral(
        "Использование: korvisa-device [параметры]\n"
        "Конфигуратор устройств Korvisa: Рамсел, Пелкан, Тивор-II, Немба-III.\n"
        "\n"
        "Параметры:\n"
        "  -h, --help      эта справка\n"
        "  -v, --version   версия программы\n"
        "  --port <путь>   ещё один последовательный порт для поиска устройства, кроме\n"
        "                  USB-портов системы (можно указать несколько раз), например\n"
        "                  терминал имитатора devsim: --port /dev/pts/3\n"
        "\n"
        "Без окна, для подготовки устройств из сценария (с --port):\n"
        "  --save <файл>   прочитать устройство и сохранить его настройки в файл\n"
        "  --with-secrets  при --save сохранить и пароли и ключи\n"
        "  --load <файл>   записать в устройство параметры файла, отличные от его\n"
        "  --diff <файл>   показать параметры, которые отличаются от файла\n"
        "\n"
        "Реестр устройств и объектов (для окна и для сценариев):\n"
        "  --register <файл>         другой файл реестра вместо register.sqlite в\n"
        "                            папке данных программы\n"
        "  --export-register <файл>  записать список устройств с карточками объектов\n"
        "                            в файл CSV (UTF-8, разделитель \";\")\n"
        "\n"
        "Пароль устройства берётся из переменной окружения KORVISA_PASSWORD или\n"
        "читается со стандартного ввода. Ход работы выводится в stderr, результат в\n"
        "stdout. Код завершения: 0 готово, 1 устройство отказало или не все параметры\n"
        "записаны, 2 неверный вызов или файл, 3 нет устройства.\n");
}

TCommandLine TCommandLine::ParseEarly(const QStringList &Args)
{
    TParser T;
    T.P.parse(Args);
    return helpOrVersion(T);
}

TCommandLine TCommandLine::Parse(const QStringList &Args)
{
    TParser T;
    if (!T.P.parse(Args)) {
        const QStringList Unknown = T.P.unknownOptionNames();
        if (!Unknown.isEmpty()) {
            const QString Name = Unknown.first();
            return usageError(QStringLiteral("неизвестный параметр ") +
                              (Name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + Name);
        }
        if (T.P.errorText().contains(QStringLiteral("--port")))
            return usageError(QStringLiteral("после --port не указан путь к порту"));
        if (T.P.errorText().contains(QStringLiteral("--register")) || T.P.errorText().contains(QStringLiteral("--export-register")))
            return usageError(QStringLiteral("не указан файл реестра"));
        return usageError(QStringLiteral("не указан файл настроек"));
    }
    const TCommandLine Early = helpOrVersion(T);
    if (Early.Exit)
        return Early;
    if (!T.P.positionalArguments().isEmpty())
        return usageError(QStringLiteral("лишний аргумент ") + T.P.positionalArguments().first());

    TCommandLine C;
    if (T.BatchCount() > 1)
        return usageError(QStringLiteral("укажите только одно из --save, --load, --diff, --export-register"));
    const std::pair<const QCommandLineOption *, TBatchMode> Modes[] = {
        {&T.Save, BatchSave}, {&T.Load, BatchLoad}, {&T.Diff, BatchDiff}, {&T.Export, BatchExportRegister}};
    for (const auto &M : Modes) {
        if (!T.P.isSet(*M.first))
            continue;
        C.Batch = M.second;
        C.File = T.P.value(*M.first);
        if (C.File.isEmpty())
            return usageError(M.second == BatchExportRegister ? QStringLiteral("не указан файл для списка устройств")
                                                              : QStringLiteral("не указан файл настроек"));
    }
    if (T.P.isSet(T.Register)) {
        C.RegisterFile = T.P.value(T.Register);
        if (C.RegisterFile.isEmpty())
            return usageError(QStringLiteral("не указан файл реестра"));
    }
    C.WithSecrets = T.P.isSet(T.Secrets);
    if (C.WithSecrets && C.Batch != BatchSave)
        return usageError(QStringLiteral("--with-secrets относится только к --save"));
    for (const QString &Port : T.P.values(T.Port)) {
        if (Port.isEmpty() || !portExists(Port))
            return usageError(QStringLiteral("нет такого порта: ") + Port);
        C.Ports << Port;
    }
    return C;
}

bool TCommandLine::IsBatch(const QStringList &Args)
{
    TParser T;
    T.P.parse(Args);
    return T.BatchCount() > 0;
}

bool TCommandLine::Report() const
{
    if (!Output.isEmpty())
        std::fputs(Output.toLocal8Bit().constData(), stdout);
    if (!Error.isEmpty())
        std::fprintf(stderr, "%s\n", Error.toLocal8Bit().constData());
    return Exit;
}

QStringList TCommandLine::Arguments(int argc, char **argv)
{
    QStringList Args;
    for (int I = 0; I < argc; ++I)
        Args << QString::fromLocal8Bit(argv[I]);
    return Args;
}

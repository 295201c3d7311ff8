/*
 * Turns the argument list into a TCommandLine that tells the program either to stop at once with a
 * text and a status, or what to open, which batch mode to run and which ports, register and log to
 * use. Parse drives it: a TParser holding the known options splits the words, then the checks run
 * in a fixed order and the first one that fails ends the parse with a usage error. Help and
 * version take the same early exit, with status 0. Parse itself prints nothing; the result carries
 * the texts, and Report writes them and says whether to end.
 */
#include "batch/CommandLine.h"

#include "link/DeviceText.h"
#include "link/PortFault.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Stands in as the program's name when the argument list is empty or its first entry has no file
// name part.
const char kProgram[] = "korvisa-device";

// Qt's own options, taken by the application object: checked here only so that they pass.
// Those with a value, then those without.
const char *const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                       "style", "stylesheet", "display", "geometry", "title", "icon",
                                       "name", "qmljsdebugger", "dialogs", "fontengine"};
// These take no value, so the word after one of them is still parsed on its own.
const char *const kQtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

// The options are members because the same objects serve twice: the constructor registers them
// with P, and Parse later asks P about them. Their descriptions are empty since the help is
// written by hand in HelpText, so a new option must be added there too.
struct TParser {
    QCommandLineParser P;
    QCommandLineOption Help{{QStringLiteral("h"), QStringLiteral("help")}, QString()};
    QCommandLineOption Version{{QStringLiteral("v"), QStringLiteral("version")}, QString()};
    QCommandLineOption Port{QStringLiteral("port"), QString(), QStringLiteral("path")};
    QCommandLineOption Save{QStringLiteral("save"), QString(), QStringLiteral("file")};
    QCommandLineOption Load{QStringLiteral("load"), QString(), QStringLiteral("file")};
    QCommandLineOption Diff{QStringLiteral("diff"), QString(), QStringLiteral("file")};
    QCommandLineOption Secrets{QStringLiteral("with-secrets"), QString()};
    QCommandLineOption Log{QStringLiteral("log"), QString(), QStringLiteral("file")};
    QCommandLineOption Register{QStringLiteral("register"), QString(), QStringLiteral("file")};
    QCommandLineOption Export{QStringLiteral("export-register"), QString(), QStringLiteral("file")};

    TParser()
    {
        // Qt's own options are single-dash words ("-platform"); they must not read as
        // bundles of letters.
        P.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // Help and version are registered as ordinary options; parsing only records them, and
        // helpOrVersion produces their texts.
        P.addOption(Help);
        P.addOption(Version);
        P.addOption(Port);
        P.addOption(Save);
        P.addOption(Load);
        P.addOption(Diff);
        P.addOption(Secrets);
        P.addOption(Log);
        // The value name makes the parser consume the next word. Without it, in "-platform xcb"
        // the "xcb" would count as a positional argument and be taken for a configuration file to
        // open.
        for (const char *Name : kQtValueOptions)
            P.addOption(QCommandLineOption(QLatin1String(Name), QString(), QStringLiteral("value")));
        for (const char *Name : kQtFlags)
            P.addOption(QCommandLineOption(QLatin1String(Name)));
        P.addOption(Register);
        P.addOption(Export);
    }

    // Counts the different batch options given, not how often: "--save a --diff b" gives 2, while
    // "--save a --save b" gives 1.
    int BatchCount() const
    {
        return int(P.isSet(Save)) + int(P.isSet(Load)) + int(P.isSet(Diff)) + int(P.isSet(Export));
    }
};

// Takes the last path component: "/usr/bin/tool" gives "tool". An empty list or a path ending in a
// slash falls back to kProgram.
QString programName(const QStringList &Args)
{
    const QString Name = Args.isEmpty() ? QString() : QFileInfo(Args.first()).fileName();
    return Name.isEmpty() ? QLatin1String(kProgram) : Name;
}

// Builds a result that ends the program. The remaining fields keep their defaults, so nothing
// parsed earlier travels along with an error.
TCommandLine finished(const QString &Program, int Code, const QString &Output, const QString &Error = QString())
{
    TCommandLine C;
    C.Program = Program;
    C.Exit = true;
    C.ExitCode = Code;
    C.Output = Output;
    C.Error = Error;
    return C;
}

// The error goes out as one line, "program: what (--help: справка)", without a line break, which
// Report adds.
TCommandLine usageError(const QString &Program, const QString &What)
{
    return finished(Program, TCommandLine::kUsageError, QString(),
                    Program + QStringLiteral(": ") + What + QStringLiteral(" (--help: справка)"));
}

/// Why a port cannot be a serial port; empty when it may be one. A serial port is a
/// character device (a terminal is one too); a plain file or a folder is a mistake.
QString portProblem(const QString &Port)
{
    // Existence and type are checked on the path PortDevicePath returns, while the messages show
    // the port as it was typed.
    const QString Path = PortDevicePath(Port);
    if (Port.isEmpty() || !QFileInfo::exists(Path))
        return QStringLiteral("нет такого порта: ") + Port;
#ifdef Q_OS_UNIX
    // stat follows symbolic links, so a link to a serial device passes by its target's type. A
    // failing stat is reported like a wrong type. On systems other than Unix the existence check
    // alone decides.
    struct stat St {};
    if (::stat(QFile::encodeName(Path).constData(), &St) != 0 || !S_ISCHR(St.st_mode))
        return QStringLiteral("не последовательный порт (не символьное устройство): ") + Port;
#endif
    return QString();
}

// Help wins when both options are given. A default result, with Exit false, tells Parse to go on.
TCommandLine helpOrVersion(const TParser &T, const QString &Program)
{
    if (T.P.isSet(T.Help))
        return finished(Program, 0, TCommandLine::HelpText(Program));
    if (T.P.isSet(T.Version))
        return finished(Program, 0, Program + QStringLiteral(" ") + QStringLiteral(KORVISA_VERSION) + QLatin1Char('\n'));
    return TCommandLine();
}

} // namespace

// The exit codes described here repeat kUsageError and the BatchExit values in batch/BatchRun.h; a
// change there has to be made in this text as well.
QString TCommandLine::HelpText(const QString &Program)
{
    const QString Name = Program.isEmpty() ? QLatin1String(kProgram) : Program;
    return QStringLiteral("Использование: ") + Name + QStringLiteral(
        " [параметры] [файл.json]\n"
        "Конфигуратор устройств Korvisa: Рамсел, Пелкан, Тивор-II, Немба-III.\n"
        "Файл настроек, указанный без параметра, открывается в окне как устройство.\n"
        "\n"
        "Параметры:\n"
        "  -h, --help      эта справка\n"
        "  -v, --version   версия программы\n"
        "  --port <путь>   ещё один последовательный порт для поиска устройства, кроме\n"
        "                  USB-портов системы (можно указать несколько раз), например\n"
        "                  терминал имитатора devsim: --port /dev/pts/3\n"
        "  --log <файл>    журнал связи для поддержки: каждый запрос и ответ со временем,\n"
        "                  пароли, ключи и зашифрованные данные скрыты; \"-\" - в stderr.\n"
        "                  То же задаёт переменная окружения KORVISA_LINK_LOG. Без них\n"
        "                  журнал не ведётся.\n"
        "\n"
        "Без окна, для подготовки устройств из сценария (с --port):\n"
        "  --save <файл>   прочитать устройство и сохранить его настройки в файл\n"
        "  --with-secrets  при --save сохранить и пароли и ключи\n"
        "  --load <файл>   записать в устройство параметры файла, отличные от его\n"
        "  --diff <файл>   сравнить устройство с файлом: отличающиеся параметры в stdout,\n"
        "                  по одному в строке (код, путь, в устройстве, в файле через\n"
        "                  табуляцию); код завершения 0 - совпадает, 1 - отличается\n"
        "\n"
        "Реестр устройств и объектов (для окна и для сценариев):\n"
        "  --register <файл>         другой файл реестра вместо register.sqlite в\n"
        "                            папке данных программы\n"
        "  --export-register <файл>  записать список устройств с карточками объектов\n"
        "                            в файл CSV (UTF-8, разделитель \";\"); устройство\n"
        "                            для этого не нужно\n"
        "\n"
        "Пароль устройства берётся из переменной окружения KORVISA_PASSWORD или\n"
        "читается со стандартного ввода. Устройство проверяет пароль только при записи:\n"
        "--save и --diff только читают, поэтому неверный пароль они не обнаружат\n"
        "(Рамсел и Пелкан отвечают на чтение и без него). Ход работы выводится в\n"
        "stderr, результат в stdout. Код завершения: 0 готово; 1 устройство отказало\n"
        "или не все параметры прочитаны, записаны или сохранены, каждый назван с\n"
        "причиной (при --diff: есть отличия); 2 неверный вызов или файл, файл не\n"
        "обычный или папка недоступна для записи; 3 нет устройства, нет доступа к\n"
        "порту или связь с устройством потеряна.\n");
}

// Each check returns at once, so the user sees one problem at a time. The syntax is checked before
// help, so an unknown option beside --help is still an error; the ports are tested after help, so
// "--help --port /missing" prints the help.
TCommandLine TCommandLine::Parse(const QStringList &Args)
{
    const QString Program = programName(Args);
    TParser T;
    // parse() only reports failure, where process() would print and exit by itself; it also needs
    // no application object when given the list.
    if (!T.P.parse(Args)) {
        const QStringList Unknown = T.P.unknownOptionNames();
        if (!Unknown.isEmpty()) {
            // Only the first unknown option is named. The parser returns names without dashes, so
            // they are put back by length: "x" is shown as "-x", and "-xyz" as "--xyz".
            const QString Name = Unknown.first();
            return usageError(Program, QStringLiteral("неизвестный параметр ") +
                                           (Name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + Name);
        }
        // The only other failure: an option that takes a value came last ("Missing value
        // after '--port'.").
        const QString Text = T.P.errorText();
        // Cuts out what stands between the first and last quote. In the example above they are at
        // 20 and 27, so 6 characters from 21 give "--port".
        const int Open = Text.indexOf(QLatin1Char('\''));
        const QString Option = Text.mid(Open + 1, Text.lastIndexOf(QLatin1Char('\'')) - Open - 1);
        QString Name = Option;
        // A single dash works for long options too, so "-port" and "--port" must compare equal
        // below. Option keeps the dashes as typed for the general message.
        while (Name.startsWith(QLatin1Char('-')))
            Name.remove(0, 1);
        if (Name == QLatin1String("port"))
            return usageError(Program, QStringLiteral("после --port не указан путь к порту"));
        if (Name == QLatin1String("log"))
            return usageError(Program, QStringLiteral("после --log не указан файл журнала"));
        if (Name == QLatin1String("register"))
            return usageError(Program, QStringLiteral("после --register не указан файл реестра"));
        if (Name == QLatin1String("export-register"))
            return usageError(Program, QStringLiteral("после --export-register не указан файл для списка устройств"));
        // What is left besides the three file modes is one of Qt's own value options, such as
        // -platform, which gets the general message.
        if (Name != QLatin1String("save") && Name != QLatin1String("load") && Name != QLatin1String("diff"))
            return usageError(Program, QStringLiteral("после %1 не указано значение").arg(Option));
        return usageError(Program, QStringLiteral("не указан файл настроек"));
    }
    const TCommandLine Early = helpOrVersion(T, Program);
    if (Early.Exit)
        return Early;
    const QStringList Files = T.P.positionalArguments();
    // A positional file is meant for the window, so a batch mode accepts none. Both conditions
    // imply at least one entry, which makes last() valid.
    if (Files.size() > 1 || (!Files.isEmpty() && T.BatchCount() > 0))
        return usageError(Program, QStringLiteral("лишний аргумент ") + Files.last());

    TCommandLine C;
    C.Program = Program;
    // value(0) gives an empty string when there is no positional argument, meaning no file to
    // open.
    C.OpenFile = Files.value(0);
    if (T.BatchCount() > 1)
        return usageError(Program, QStringLiteral("укажите только одно из --save, --load, --diff, --export-register"));
    const std::pair<const QCommandLineOption *, TBatchMode> Modes[] = {
        {&T.Save, BatchSave}, {&T.Load, BatchLoad}, {&T.Diff, BatchDiff}, {&T.Export, BatchExportRegister}};
    // At most one mode is set by now, so the loop body gets past the continue no more than once.
    for (const auto &M : Modes) {
        if (!T.P.isSet(*M.first))
            continue;
        C.Batch = M.second;
        C.File = T.P.value(*M.first);
        // "--save=" parses without an error but yields an empty value, so it has to be caught
        // here.
        if (C.File.isEmpty())
            return usageError(Program, M.second == BatchExportRegister ? QStringLiteral("не указан файл для списка устройств")
                                                                       : QStringLiteral("не указан файл настроек"));
    }
    // Accepted with or without a batch mode. RegisterFile stays empty when the option is absent,
    // so an empty value must not pass as if it were a choice.
    if (T.P.isSet(T.Register)) {
        C.RegisterFile = T.P.value(T.Register);
        if (C.RegisterFile.isEmpty())
            return usageError(Program, QStringLiteral("не указан файл реестра"));
    }
    C.WithSecrets = T.P.isSet(T.Secrets);
    if (C.WithSecrets && C.Batch != BatchSave)
        return usageError(Program, QStringLiteral("--with-secrets относится только к --save"));
    // --port may be repeated, and the order given is kept. The first unsuitable port ends the
    // parse.
    for (const QString &Port : T.P.values(T.Port)) {
        const QString Problem = portProblem(Port);
        if (!Problem.isEmpty())
            return usageError(Program, Problem);
        C.Ports << Port;
    }
    // The option takes precedence over the environment variable, and an empty "--log=" is an error
    // instead of a fall back to it. With neither set, LinkLog is empty and no log is asked for.
    if (T.P.isSet(T.Log)) {
        C.LinkLog = T.P.value(T.Log);
        if (C.LinkLog.isEmpty())
            return usageError(Program, QStringLiteral("после --log не указан файл журнала"));
    } else {
        C.LinkLog = qEnvironmentVariable(kLinkLogVariable);
    }
    return C;
}

// Output is written as it is because the help and version texts end with their own line break;
// Error gets one here.
bool TCommandLine::Report() const
{
    if (!Output.isEmpty())
        std::fputs(Output.toLocal8Bit().constData(), stdout);
    // The line may repeat what was typed: a control character in it is shown, not obeyed.
    if (!Error.isEmpty())
        std::fprintf(stderr, "%s\n", ControlCharsVisible(Error).toLocal8Bit().constData());
    return Exit;
}

// Keeps argv[0], which Parse uses for the program name and the parser skips. Decoding uses the
// local 8-bit encoding, and argv itself is left unchanged.
QStringList TCommandLine::Arguments(int argc, char **argv)
{
    QStringList Args;
    for (int I = 0; I < argc; ++I)
        Args << QString::fromLocal8Bit(argv[I]);
    return Args;
}

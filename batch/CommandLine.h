#pragma once

#include <QString>
#include <QStringList>

/// What the program's command line asks for.
struct TCommandLine {
    static constexpr int kUsageError = 2; ///< exit status of a command line that makes no sense

    bool Exit = false;  ///< end at once with ExitCode, printing Output and Error
    int ExitCode = 0;
    QString Output;     ///< for standard output: the help or the version
    QString Error;      ///< one line for standard error
    QString Program;    ///< the name messages begin with: the program's own file name
    QStringList Ports;  ///< serial ports the USB link probes besides the system's own
    QString LinkLog;    ///< where the link log goes (--log, else KORVISA_LINK_LOG); empty: none

    /// Work without a window on the device at --port: save it to, load it from or compare
    /// it with a configuration file; or write the register's device list as CSV.
    enum TBatchMode { NoBatch, BatchSave, BatchLoad, BatchDiff, BatchExportRegister };
    TBatchMode Batch = NoBatch;
    QString File;               ///< the configuration file of the batch mode (the CSV of an export)
    QString OpenFile;           ///< a configuration file the window opens as a device
    bool WithSecrets = false;   ///< a save keeps passwords and keys
    QString RegisterFile;       ///< --register: the register to use instead of the data folder's

    /// The environment variable that asks for the link log, as --log does.
    static constexpr char kLinkLogVariable[] = "KORVISA_LINK_LOG";

    /// The whole command line, before the application object exists, so that nothing of it
    /// needs a display: Qt's own options (-platform, -style, ...) are let through for Qt;
    /// unknown options, stray arguments and ports that are not serial devices end the
    /// program with kUsageError. Messages name the program by the file name of Args[0]. One
    /// argument without an option is a configuration file to open (what a file manager
    /// passes).
    static TCommandLine Parse(const QStringList &Args);

    /// Prints Output and Error; true when the program ends here.
    bool Report() const;
    static QStringList Arguments(int argc, char **argv);

    /// The text of --help, for the program of that name.
    static QString HelpText(const QString &Program = QString());
};

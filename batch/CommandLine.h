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
    QStringList Ports;  ///< serial ports the USB link probes besides the system's own

    /// Work without a window on the device at --port: save it to, load it from or compare
    /// it with a configuration file; or write the register's device list as CSV.
    enum TBatchMode { NoBatch, BatchSave, BatchLoad, BatchDiff, BatchExportRegister };
    TBatchMode Batch = NoBatch;
    QString File;               ///< the configuration file of the batch mode (the CSV of an export)
    bool WithSecrets = false;   ///< a save keeps passwords and keys
    QString RegisterFile;       ///< --register: the register to use instead of the data folder's

    /// Whether the arguments ask for a batch mode, which needs no display.
    static bool IsBatch(const QStringList &Args);

    /// Help and version only, before the application object exists: they need no display.
    /// Everything else is left to Parse, once Qt has taken its own options out.
    static TCommandLine ParseEarly(const QStringList &Args);
    /// The whole command line, without Qt's own options: unknown options, stray arguments
    /// and ports that do not exist end the program with kUsageError.
    static TCommandLine Parse(const QStringList &Args);

    /// Prints Output and Error; true when the program ends here.
    bool Report() const;
    static QStringList Arguments(int argc, char **argv);

    /// The text of --help.
    static QString HelpText();
};

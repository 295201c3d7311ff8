#pragma once

#include "model/ConfigValues.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class TDvcParamsModel;
class TParamsJob;

/// The rows where a configuration file and the device differ: path, device value and file
/// value as shown. To load, every row is ticked, the installer unticks what to keep and
/// "Записать" writes the ticked rows one by one with a progress bar, each read back; rows
/// written and read back the same leave the list, failed ones and those the device holds
/// another value of stay, marked. To compare, the list is read only.
class TConfigDiffDialog : public QDialog {
    Q_OBJECT
public:
    TConfigDiffDialog(TDvcParamsModel *Model, const TConfigComparison &Diff, const QStringList &Warnings,
                      bool CanWrite, QWidget *Parent);

    /// Command names of the rows still listed, and of those ticked.
    QStringList ListedNames() const;
    QStringList TickedNames() const;
    /// Ticks or unticks the row of a command name.
    void SetTicked(const QString &Name, bool On);
    QString StatusText() const;
    bool IsWriting() const;

public slots:
    void OnWriteClick();
    /// Escape and the window's own close do what "Закрыть" does: while writing, they stop
    /// the writing and the list stays.
    void reject() override;

private:
    void buildList(const TConfigComparison &Diff);
    QString extraText(const TConfigComparison &Diff) const;
    /// The heading above the list for the rows it holds now.
    void showHeading();
    /// Rows named as the installer finds them: by path where the device has the parameter.
    QString named(const QStringList &Names) const;
    void onProgress(int Done, int Total);
    void onWritten();
    void updateButtons();

    TDvcParamsModel *Model;
    TParamsJob *Job;
    const QStringList Warnings;
    const bool CanWrite;
    QLabel *Info;
    QTreeWidget *Rows;
    QLabel *Extra;
    QProgressBar *Progress;
    QLabel *Status;
    QPushButton *WriteButton = nullptr;
    QPushButton *CloseButton;
};

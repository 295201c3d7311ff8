#pragma once

#include "model/ConfigFile.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedLayout;
class QToolButton;
class TDvcParamsModel;
class TSitePage;

/// "Объекты": the devices the register knows, the newest connection first, found as the
/// installer types by serial number, model, site name, address or notes; a device opens
/// its page (TSitePage), from which back leads to the list again.
class TSitesWidget : public QWidget {
    Q_OBJECT
public:
    /// Devices listed at most; the count says how many were found in all.
    static constexpr int kListed = 200;
    /// The data role of a row that holds its device's id.
    static constexpr int kIdRole = Qt::UserRole + 1;

    explicit TSitesWidget(TDvcParamsModel *Model, QWidget *Parent = nullptr);

    /// Shows the list anew, with the keyboard in the search field.
    void Open();
    /// Opens the page of a device of the register.
    void OpenDevice(qint64 Id);
    bool IsShowingDevice() const;

    QLineEdit *SearchField() const { return Search; }
    QListWidget *List() const { return Rows; }
    TSitePage *Page() const { return DevicePage; }
    QString CountText() const;
    QString NoticeText() const;

signals:
    /// Back to the selection screen.
    void SignBack();
    /// Open a device's snapshot as a configuration file, not yet saved, under Name.
    void SignOpenAsFile(TConfigFile Snapshot, QString Name);

protected:
    void keyPressEvent(QKeyEvent *E) override;

private slots:
    void OnSearch();

private:
    void showList();
    void back();

    QStackedLayout *Pages;
    QToolButton *Back = nullptr;
    QLabel *Title = nullptr;
    QLabel *Notice;
    QLineEdit *Search;
    QLabel *Count;
    QListWidget *Rows;
    TSitePage *DevicePage;
};

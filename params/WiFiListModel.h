#pragma once

#include "link/CmdData.h"
#include "model/WiFiReplies.h"

#include <QAbstractListModel>
#include <QList>

/// The access points the device reports while WiFi monitoring runs: one row per name,
/// strongest first. Rows only come and move; a network that goes silent stays listed.
class TWiFiListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    /// More distinct names than any air holds; a device that goes on inventing names is
    /// not followed past this.
    static constexpr int kMaxNetworks = 256;
    /// The device's WiFi monitoring mode, carried by "MW" and its polls.
    static constexpr qint32 kMonitorMode = 4;

    explicit TWiFiListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /// Display role: name (QString), security (int), level (int), connected (bool); the
    /// accessible text role: the row read out ("Склад, защищённая, -60 дБ, подключено").
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    /// Empties the list and stops taking replies until activated again.
    void Clear();
    void SetActive(bool On) { Active = On; }
    bool IsActive() const { return Active; }
    /// The record of a row; an empty one for a row that does not exist.
    TWiFiNetwork Network(int Row) const;

signals:
    void SignControlUpdate();

public slots:
    void OnCmdResult(TCmdData C);

private:
    void place(const TWiFiNetwork &Net);

    QList<TWiFiNetwork> Networks;
    bool Active = false;
};

#pragma once

#include <QObject>

class QSocketNotifier;

/// Ends the program through its event loop when it gets SIGINT or SIGTERM, just as closing
/// the window does, so the links still send their closing commands on the way out. The
/// handler only writes a byte to a socket pair (all a signal handler may safely do); the
/// GUI thread reads it and quits. Destruction puts the previous handlers back, so a second
/// signal during shutdown stops the program as usual. Does nothing where there are no such
/// signals. At most one instance at a time.
class TQuitSignals : public QObject {
    Q_OBJECT
public:
    explicit TQuitSignals(QObject *Parent = nullptr);
    ~TQuitSignals() override;

    TQuitSignals(const TQuitSignals &) = delete;
    TQuitSignals &operator=(const TQuitSignals &) = delete;

private slots:
    void OnSignalled();

private:
    int Fds[2] = {-1, -1}; ///< written by the handler, read here
    QSocketNotifier *Notifier = nullptr;
};

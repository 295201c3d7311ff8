#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

/// Opens a FIFO for writing after a while unless stopped first, and closes it again: a
/// reader that waits on the FIFO is set free, so a test that it never waits fails on its
/// time instead of hanging.
class TLateFifoWriter {
public:
    static constexpr int kAfterMs = 3000;

    explicit TLateFifoWriter(const QString &Path)
        : Path(QFile::encodeName(Path)), Writer([this] { run(); })
    {
    }
    ~TLateFifoWriter() { Stop(); }
    TLateFifoWriter(const TLateFifoWriter &) = delete;
    TLateFifoWriter &operator=(const TLateFifoWriter &) = delete;

    void Stop()
    {
        Done = true;
        if (Writer.joinable())
            Writer.join();
    }

private:
    void run()
    {
        constexpr int kStepMs = 50;
        for (int Waited = 0; Waited < kAfterMs && !Done; Waited += kStepMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        // Opened without waiting: it succeeds only when a reader is there already.
        const int Fd = ::open(Path.constData(), O_WRONLY | O_NONBLOCK);
        if (Fd >= 0)
            ::close(Fd);
    }

    const QByteArray Path;
    std::atomic<bool> Done{false};
    std::thread Writer;
};

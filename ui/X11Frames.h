#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>

class QImage;

/// The frames of an animation held by the X server as pixmaps, each shown by a copy the
/// server makes into the window. A new frame then costs one small request: no image sent,
/// nothing painted, no wait for the server, where Qt's own way puts the image through
/// shared memory and waits for the server each time before it paints the same place again.
/// Only on X11, into a top-level window of this process on the display $DISPLAY names, with
/// 32-bit pixels laid out as QImage::Format_RGB32; elsewhere Attach() fails and the caller
/// paints as usual. The frames' owner keeps what Qt paints there the same.
class TX11Frames {
public:
    TX11Frames();
    ~TX11Frames();
    TX11Frames(const TX11Frames &) = delete;
    TX11Frames &operator=(const TX11Frames &) = delete;

    /// Whether frames may be held by a server at all: Qt draws on X11 and the program was
    /// built with xcb.
    static bool Possible();
    /// Ready to copy into Window: false when this is not an X11 display, or the window is
    /// not this program's there, or its pixels are laid out otherwise. Another window than
    /// the last one drops the frames held.
    bool Attach(WId Window);
    /// Whether frame Index is held.
    bool Has(int Index) const;
    /// Holds Frame (opaque) as frame Index, until Clear().
    bool Upload(int Index, const QImage &Frame);
    /// Copies frame Index to the window, its top-left corner at At (the window's pixels).
    bool Show(int Index, const QPoint &At);
    /// Lets the server drop every frame held.
    void Clear();

private:
    struct TState;
    std::unique_ptr<TState> S;
};

#include "ui/X11Frames.h"

#include <QImage>
#include <QtGlobal>

#ifdef KORVISA_HAVE_XCB
#include <QGuiApplication>
#include <QVector>

#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

/// Bytes of a PutImage request before its pixels.
constexpr uint32_t kPutImageHeader = 24;
/// Copies between two looks for errors come back (reading costs a call to the system).
constexpr unsigned kCopiesPerErrorRead = 64;

/// One connection of the program's own to the display, shared by every animation and
/// closed with the last: Qt keeps its connection to itself. It is used from the GUI
/// thread only.
std::shared_ptr<xcb_connection_t> sharedConnection()
{
    static std::weak_ptr<xcb_connection_t> Shared;
    std::shared_ptr<xcb_connection_t> C = Shared.lock();
    if (C && !xcb_connection_has_error(C.get()))
        return C;
    xcb_connection_t *Raw = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(Raw)) {
        xcb_disconnect(Raw);
        return nullptr;
    }
    C.reset(Raw, xcb_disconnect);
    Shared = C;
    return C;
}

/// Errors of requests into a window that has gone come back as events, which nothing
/// else reads here.
void dropEvents(xcb_connection_t *C)
{
    while (xcb_generic_event_t *E = xcb_poll_for_event(C))
        std::free(E);
}

template <typename T>
struct TFree {
    void operator()(T *P) const { std::free(P); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFree<T>>;

/// The window belongs to this process: Qt names the process in _NET_WM_PID of each of its
/// top-level windows, so a window of the same number on another display is not taken.
bool ownWindow(xcb_connection_t *C, xcb_window_t Window, xcb_intern_atom_cookie_t AtomCookie)
{
    TReply<xcb_intern_atom_reply_t> Atom(xcb_intern_atom_reply(C, AtomCookie, nullptr));
    if (!Atom || Atom->atom == XCB_ATOM_NONE)
        return false;
    TReply<xcb_get_property_reply_t> Pid(xcb_get_property_reply(
        C, xcb_get_property(C, 0, Window, Atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!Pid || Pid->format != 32 || xcb_get_property_value_length(Pid.get()) != 4)
        return false;
    return *static_cast<const uint32_t *>(xcb_get_property_value(Pid.get())) == uint32_t(getpid());
}

/// Pixels of that depth are 32 bits, in the host's byte order.
bool pixelsAreWords(const xcb_setup_t *Setup, uint8_t Depth)
{
    const uint8_t HostOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (Setup->image_byte_order != HostOrder)
        return false;
    for (xcb_format_iterator_t F = xcb_setup_pixmap_formats_iterator(Setup); F.rem; xcb_format_next(&F))
        if (F.data->depth == Depth)
            return F.data->bits_per_pixel == 32 && F.data->scanline_pad <= 32;
    return false;
}

/// The window's visual holds red, green and blue in the bytes Format_RGB32 holds them in.
bool visualIsRgb(const xcb_setup_t *Setup, xcb_visualid_t Visual)
{
    for (xcb_screen_iterator_t S = xcb_setup_roots_iterator(Setup); S.rem; xcb_screen_next(&S))
        for (xcb_depth_iterator_t D = xcb_screen_allowed_depths_iterator(S.data); D.rem; xcb_depth_next(&D))
            for (xcb_visualtype_iterator_t V = xcb_depth_visuals_iterator(D.data); V.rem; xcb_visualtype_next(&V))
                if (V.data->visual_id == Visual)
                    return V.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && V.data->red_mask == 0xff0000u
                           && V.data->green_mask == 0xff00u && V.data->blue_mask == 0xffu;
    return false;
}

} // namespace

struct TX11Frames::TState {
    std::shared_ptr<xcb_connection_t> Conn;
    xcb_window_t Window = 0;
    bool Usable = false;
    uint8_t Depth = 0;
    xcb_gcontext_t Gc = 0;
    struct TFrame {
        xcb_pixmap_t Pixmap = 0;
        uint16_t Width = 0;
        uint16_t Height = 0;
    };
    QVector<TFrame> Frames;
    unsigned Copies = 0;

    /// Lets the server drop every frame held.
    void dropFrames()
    {
        if (!Conn)
            return;
        xcb_connection_t *C = Conn.get();
        for (const TFrame &F : Frames)
            if (F.Pixmap)
                xcb_free_pixmap(C, F.Pixmap);
        Frames.clear();
        xcb_flush(C);
    }
    /// The frames and the graphics context.
    void release()
    {
        dropFrames();
        if (Conn && Gc) {
            xcb_free_gc(Conn.get(), Gc);
            xcb_flush(Conn.get());
        }
        Gc = 0;
    }
};

TX11Frames::TX11Frames() : S(std::make_unique<TState>()) {}

TX11Frames::~TX11Frames()
{
    S->release();
}

bool TX11Frames::Possible()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool TX11Frames::Attach(WId Window)
{
    const auto Id = xcb_window_t(Window);
    if (S->Conn && Id == S->Window)
        return S->Usable && !xcb_connection_has_error(S->Conn.get());
    S->release();
    S->Window = Id;
    S->Usable = false;
    if (Id == 0 || !Possible())
        return false;
    if (!S->Conn)
        S->Conn = sharedConnection();
    if (!S->Conn)
        return false;
    xcb_connection_t *C = S->Conn.get();
    dropEvents(C);

    static const char kPidAtom[] = "_NET_WM_PID";
    const xcb_intern_atom_cookie_t AtomCookie = xcb_intern_atom(C, 1, sizeof kPidAtom - 1, kPidAtom);
    const xcb_get_geometry_cookie_t GeometryCookie = xcb_get_geometry(C, Id);
    const xcb_get_window_attributes_cookie_t AttributesCookie = xcb_get_window_attributes(C, Id);
    TReply<xcb_get_geometry_reply_t> Geometry(xcb_get_geometry_reply(C, GeometryCookie, nullptr));
    TReply<xcb_get_window_attributes_reply_t> Attributes(xcb_get_window_attributes_reply(C, AttributesCookie, nullptr));
    if (!ownWindow(C, Id, AtomCookie) || !Geometry || !Attributes)
        return false;
    const xcb_setup_t *Setup = xcb_get_setup(C);
    if (!pixelsAreWords(Setup, Geometry->depth) || !visualIsRgb(Setup, Attributes->visual))
        return false;

    S->Depth = Geometry->depth;
    S->Gc = xcb_generate_id(C);
    const uint32_t NoExposures = 0;
    xcb_create_gc(C, S->Gc, Id, XCB_GC_GRAPHICS_EXPOSURES, &NoExposures);
    S->Usable = true;
    return true;
}

bool TX11Frames::Has(int Index) const
{
    return S->Usable && Index >= 0 && Index < S->Frames.size() && S->Frames.at(Index).Pixmap != 0;
}

bool TX11Frames::Upload(int Index, const QImage &Frame)
{
    if (!S->Usable || Index < 0 || Frame.isNull() || Frame.width() > 0xffff || Frame.height() > 0xffff)
        return false;
    const QImage Pixels = Frame.format() == QImage::Format_RGB32 ? Frame : Frame.convertToFormat(QImage::Format_RGB32);
    xcb_connection_t *C = S->Conn.get();
    if (S->Frames.size() <= Index)
        S->Frames.resize(Index + 1);
    TState::TFrame &F = S->Frames[Index];
    if (F.Pixmap)
        xcb_free_pixmap(C, F.Pixmap);
    F.Width = uint16_t(Pixels.width());
    F.Height = uint16_t(Pixels.height());
    F.Pixmap = xcb_generate_id(C);
    xcb_create_pixmap(C, S->Depth, F.Pixmap, S->Window, F.Width, F.Height);

    // A tall frame goes in bands, each within the server's largest request.
    const auto RowBytes = uint32_t(Pixels.bytesPerLine());
    const uint64_t MaxBytes = uint64_t(xcb_get_maximum_request_length(C)) * 4;
    const int BandRows = int(qBound<uint64_t>(1, (MaxBytes - kPutImageHeader) / RowBytes, F.Height));
    for (int Y = 0; Y < F.Height; Y += BandRows) {
        const int Rows = qMin(BandRows, F.Height - Y);
        xcb_put_image(C, XCB_IMAGE_FORMAT_Z_PIXMAP, F.Pixmap, S->Gc, F.Width, uint16_t(Rows), 0, int16_t(Y), 0,
                      S->Depth, RowBytes * uint32_t(Rows), Pixels.constScanLine(Y));
    }
    return !xcb_connection_has_error(C);
}

bool TX11Frames::Show(int Index, const QPoint &At)
{
    if (!Has(Index))
        return false;
    xcb_connection_t *C = S->Conn.get();
    const TState::TFrame &F = S->Frames.at(Index);
    xcb_copy_area(C, F.Pixmap, S->Window, S->Gc, 0, 0, int16_t(At.x()), int16_t(At.y()), F.Width, F.Height);
    xcb_flush(C);
    if (++S->Copies % kCopiesPerErrorRead == 0)
        dropEvents(C);
    return !xcb_connection_has_error(C);
}

void TX11Frames::Clear()
{
    S->dropFrames();
}

#else // without xcb at build time: never attached, the widget paints as usual

struct TX11Frames::TState {};

TX11Frames::TX11Frames() : S(std::make_unique<TState>()) {}
TX11Frames::~TX11Frames() = default;
bool TX11Frames::Possible() { return false; }
bool TX11Frames::Attach(WId) { return false; }
bool TX11Frames::Has(int) const { return false; }
bool TX11Frames::Upload(int, const QImage &) { return false; }
bool TX11Frames::Show(int, const QPoint &) { return false; }
void TX11Frames::Clear() {}

#endif

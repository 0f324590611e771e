#pragma once
// The digitizing tablet as a source of packets. Qt's tablet events stand
// in for a tablet driver: while a context is enabled, every tablet event
// of the application becomes a packet of its buttons event and its
// position in tablet counts, kept in the context's queue under a serial
// number, and the context's window is sent a tablet_packet_event naming
// that serial. The window fetches the packet with read_tablet_packet.
//
// Counts are the event's global position in screen pixels at sub-pixel
// precision, tablet_counts_per_pixel counts to the pixel, rounded to
// integers; y grows downwards as on the screen.
#include <QEvent>
#include <QList>
#include <cstdint>
#include <functional>

class QInputDevice;
class QWidget;

inline constexpr int tablet_counts_per_pixel = 100;

// The high 16 bits of a packet's buttons word: the button event.
inline constexpr uint32_t tablet_button_none = 0;
inline constexpr uint32_t tablet_button_released = 1;
inline constexpr uint32_t tablet_button_pressed = 2;

struct tablet_packet {
    uint32_t buttons = 0; // high 16 bits the button event, low 16 bits the buttons held
    int32_t x = 0, y = 0; // tablet counts
};

// 0 when a usable tablet is known; -1 when Qt knows no tablet device;
// -2 when the tablets it knows cannot report positions.
int load_wintab();
// A context delivering packets to the window, disabled at first; its
// handle is positive, 0 when no tablet is bound. The context ends with
// the window.
int open_tablet_context(QWidget* window);
// Switches the context's packets on or off; nonzero on success, 0 for a
// context that is gone or whose tablet has vanished.
int enable_tablet_context(int context, bool enable);
// Copies the packet of that serial; nonzero when it was still queued.
int read_tablet_packet(int context, int serial, tablet_packet& packet);

// Sent to a context's window for each packet.
class tablet_packet_event : public QEvent {
public:
    tablet_packet_event(int serial, int context) : QEvent(event_type()), serial(serial), context(context) {}
    static QEvent::Type event_type();
    const int serial, context;
};
// Sent to a context's window when the bound tablet has vanished, and when
// a tablet event lies outside every screen (no packet is made of it).
QEvent::Type tablet_lost_event_type();
QEvent::Type tablet_outside_event_type();

// The input devices Qt knows (QInputDevice::devices()); tests replace it.
std::function<QList<const QInputDevice*>()>& tablet_device_list();

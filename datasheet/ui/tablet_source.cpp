/*
 * Turns the application's tablet events into numbered packets and queues them per context until
 * the context's window fetches them. The calls build on each other: load_wintab finds and tracks
 * the devices, open_tablet_context makes a disabled context for a window, and
 * enable_tablet_context lets the event filter deliver to it. They share one tablet_binding object,
 * which the application owns. When the last tracked device disappears, that object disables the
 * contexts and tells their windows.
 */
#include "datasheet/ui/tablet_source.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDevice>
#include <QPointer>
#include <QScreen>
#include <QTabletEvent>
#include <QWidget>
#include <cmath>
#include <deque>
#include <map>
#include <set>

namespace {

// The packets a context keeps for its window to fetch.
constexpr std::size_t tablet_queue_size = 128;

struct tablet_context {
    // Becomes null by itself when the widget is destroyed; that null is how a closed window's
    // context is recognised and later removed.
    QPointer<QWidget> window;
    bool enabled = false;
    int next_serial = 1;
    std::deque<std::pair<int, tablet_packet>> queue;
};

bool is_tablet(const QInputDevice* device)
{
    const auto type = device->type();
    return type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush ||
           type == QInputDevice::DeviceType::Puck;
}

// Rounds to the nearest count: 10.256 pixels times 100 is 1025.6, which gives 1026.
int32_t to_counts(double pixels)
{
    // Positions are on a screen (checked before), so the counts fit.
    return int32_t(std::nearbyint(pixels * tablet_counts_per_pixel));
}

// The binding: the usable tablets seen by load_wintab, the contexts, and
// the application-wide filter that turns tablet events into packets.
class tablet_binding : public QObject {
public:
    std::set<const QObject*> devices;
    std::map<int, tablet_context> contexts;
    int next_handle = 1;
    // While this is set enable_tablet_context refuses each request; a successful load_wintab
    // clears it.
    bool lost = false;

    void track(const QInputDevice* device)
    {
        // A device that is already known stops here, so repeated load_wintab calls do not connect
        // a second destroyed handler to it.
        if (!devices.insert(device).second) return;
        connect(device, &QObject::destroyed, this, [this](QObject* gone) {
            devices.erase(gone);
            if (!devices.empty() || lost) return;
            // The last tablet went away: every context stops.
            lost = true;
            for (auto& [handle, context] : contexts) {
                context.enabled = false;
                if (context.window)
                    QCoreApplication::postEvent(context.window, new QEvent(tablet_lost_event_type()));
            }
        });
    }

    void drop_closed_windows()
    {
        for (auto it = contexts.begin(); it != contexts.end();)
            it = it->second.window ? std::next(it) : contexts.erase(it);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::TabletPress && type != QEvent::TabletMove && type != QEvent::TabletRelease)
            return QObject::eventFilter(watched, event);
        bool taken = false;
        auto* tablet = static_cast<QTabletEvent*>(event);
        const QPointF at = tablet->globalPosition();
        // A position off every screen makes no packet and uses no serial; the enabled windows get
        // the outside event instead.
        const bool on_screen = QGuiApplication::screenAt(at.toPoint()) != nullptr;
        tablet_packet packet;
        uint32_t button_event = tablet_button_none;
        if (type == QEvent::TabletPress) button_event = tablet_button_pressed;
        if (type == QEvent::TabletRelease) button_event = tablet_button_released;
        // A press with the left button held gives (2 << 16) | 1, that is 0x00020001.
        packet.buttons = (button_event << 16) | (uint32_t(tablet->buttons().toInt()) & 0xFFFFu);
        if (on_screen) {
            packet.x = to_counts(at.x());
            packet.y = to_counts(at.y());
        }
        for (auto& [handle, context] : contexts) {
            if (!context.enabled || !context.window) continue;
            taken = true;
            if (!on_screen) {
                QCoreApplication::postEvent(context.window, new QEvent(tablet_outside_event_type()));
                continue;
            }
            const int serial = context.next_serial++;
            context.queue.emplace_back(serial, packet);
            // The 129th packet pushes out the oldest one, and reading that serial then returns 0.
            if (context.queue.size() > tablet_queue_size) context.queue.pop_front();
            QCoreApplication::postEvent(context.window, new tablet_packet_event(serial, handle));
        }
        // A taken event goes no further: it neither reaches the widget
        // under the pen nor comes back as a mouse event.
        if (taken) event->accept();
        return taken;
    }
};

tablet_binding* tablet_binding_instance()
{
    // The binding is a child of the application and dies with it. The QPointer then turns null, so
    // a later application gets a new binding with its own filter. Without an application the
    // result is null, which the callers check.
    static QPointer<tablet_binding> b;
    if (!b && QCoreApplication::instance()) {
        b = new tablet_binding;
        b->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(b);
    }
    return b;
}

} // namespace

std::function<QList<const QInputDevice*>()>& tablet_device_list()
{
    static std::function<QList<const QInputDevice*>()> list = [] { return QInputDevice::devices(); };
    return list;
}

QEvent::Type tablet_packet_event::event_type()
{
    // Registered once and kept, because each call of registerEventType hands out a different
    // number.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type tablet_lost_event_type()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type tablet_outside_event_type()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

int load_wintab()
{
    tablet_binding* b = tablet_binding_instance();
    if (!b) return -1;
    bool any_tablet = false;
    std::vector<const QInputDevice*> usable;
    const auto& list = tablet_device_list();
    for (const QInputDevice* device : list ? list() : QList<const QInputDevice*>{}) {
        if (!device || !is_tablet(device)) continue;
        any_tablet = true;
        if (device->capabilities().testFlag(QInputDevice::Capability::Position)) usable.push_back(device);
    }
    if (!any_tablet) return -1;
    if (usable.empty()) return -2;
    // Tracking skips known devices, so this can run again after a tablet was lost and found.
    for (const QInputDevice* device : usable) b->track(device);
    b->lost = false;
    return 0;
}

int open_tablet_context(QWidget* window)
{
    tablet_binding* b = tablet_binding_instance();
    if (!b || !window || b->devices.empty()) return 0;
    // Contexts of closed windows are cleared out here, each time a new one is opened. Handles
    // start at 1, which leaves 0 free to mean failure.
    b->drop_closed_windows();
    const int handle = b->next_handle++;
    b->contexts[handle].window = window;
    return handle;
}

int enable_tablet_context(int context, bool enable)
{
    tablet_binding* b = tablet_binding_instance();
    if (!b || b->lost) return 0;
    const auto it = b->contexts.find(context);
    if (it == b->contexts.end() || !it->second.window) return 0;
    it->second.enabled = enable;
    return 1;
}

int read_tablet_packet(int context, int serial, tablet_packet& packet)
{
    tablet_binding* b = tablet_binding_instance();
    if (!b) return 0;
    const auto it = b->contexts.find(context);
    if (it == b->contexts.end()) return 0;
    // The packet stays in the queue after reading, so the same serial can be read again until
    // newer packets push it out.
    for (const auto& [s, p] : it->second.queue)
        if (s == serial) {
            packet = p;
            return 1;
        }
    return 0;
}

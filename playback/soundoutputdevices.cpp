// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/soundoutputdevices.h"

#include "playback/gststartup.h"

#include <QCoreApplication>
#include <QPointer>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// How often the monitor's thread wakes to see whether it is still wanted.
constexpr GstClockTime WakeEvery = 200 * GST_MSECOND;
// How long the end of the watch is waited for as the owner goes.
constexpr std::chrono::milliseconds EndWait{500};

// Watches GStreamer's audio sinks on a detached thread and brings each list it reads to the main
// thread. start() makes the Link that both sides hold; the thread reads the sinks through
// pulseOutputs() and queues the list on the application object, and take() stores it and signals a
// change. The destructor sets ended, wakes the loop through the bus and waits for done. Link's
// lock guards bus and done.
QList<SoundOutputDevice> pulseOutputs(GstDeviceMonitor *monitor)
{
    QList<SoundOutputDevice> outputs;
    GList *devices = gst_device_monitor_get_devices(monitor);
    for (GList *item = devices; item; item = item->next) {
        GstDevice *device = GST_DEVICE(item->data);
        // Only pulsesink's devices carry the name its device property takes.
        if (!g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name"))
            continue;
        gchar *name = nullptr;
        g_object_get(device, "internal-name", &name, nullptr);
        gchar *description = gst_device_get_display_name(device);
        // Either string may be null; such a device is left out, and g_free() accepts null, so both
        // are freed either way.
        if (name && description)
            outputs.append({QString::fromUtf8(description), QByteArray(name)});
        g_free(name);
        g_free(description);
    }
    // The list and a reference to each device belong to the caller, so both are released here.
    g_list_free_full(devices, gst_object_unref);
    return outputs;
}

} // namespace

// Shared by the owner and the thread, so it lives until the last of them lets go and the thread
// may outlast the owner.
struct SoundOutputDevices::Link
{
    std::atomic<bool> ended{false};
    QPointer<SoundOutputDevices> owner; // the main thread's only
    std::mutex lock;
    std::condition_variable finished;
    GstBus *bus = nullptr; // the monitor's, while it watches: woken through it
    bool done = false;
};

SoundOutputDevices::SoundOutputDevices(QObject *parent) : QObject(parent) {}

SoundOutputDevices::~SoundOutputDevices()
{
    if (!m_link)
        return;
    // Set before the wake message is posted, so that the woken loop finds it true and ends.
    m_link->ended = true;
    // Its end is waited for a little, so that the program does not end under
    // it; a sound server that does not answer holds it, and it is left.
    std::unique_lock locked(m_link->lock);
    // Posted under the lock: the thread clears bus under the same lock before it drops its
    // reference, so the pointer is still valid here.
    if (m_link->bus)
        gst_bus_post(m_link->bus, gst_message_new_application(nullptr, gst_structure_new_empty("wake")));
    // Waiting releases the lock, which finish() needs to set done; if done is already set, this
    // returns at once.
    m_link->finished.wait_for(locked, EndWait, [this] { return m_link->done; });
}

void SoundOutputDevices::start()
{
    if (m_link)
        return;
    m_link = std::make_shared<Link>();
    m_link->owner = this;
    std::thread([link = m_link] {
        const auto finish = [&link] {
            std::lock_guard locked(link->lock);
            link->done = true;
            link->finished.notify_all();
        };
        const auto tell = [&link](const QList<SoundOutputDevice> &devices) {
            QCoreApplication *app = QCoreApplication::instance();
            if (!app || link->ended)
                return;
            // The lambda holds the Link and not the owner: by the time it runs the owner may be
            // gone, and the QPointer is then null.
            QMetaObject::invokeMethod(
                app,
                [link, devices] {
                    if (link->owner)
                        link->owner->take(devices);
                },
                Qt::QueuedConnection);
        };
        if (!startGStreamer()) {
            // An empty list is told too, so that the owner counts the outputs as known.
            tell({});
            finish();
            return;
        }
        GstDeviceMonitor *monitor = gst_device_monitor_new();
        GstCaps *caps = gst_caps_new_empty_simple("audio/x-raw");
        gst_device_monitor_add_filter(monitor, "Audio/Sink", caps);
        gst_caps_unref(caps);
        if (!gst_device_monitor_start(monitor)) {
            qCInfo(lcEngine) << "GStreamer's device monitor finds no sound outputs";
            gst_object_unref(monitor);
            tell({});
            finish();
            return;
        }
        tell(pulseOutputs(monitor));
        GstBus *bus = gst_device_monitor_get_bus(monitor);
        {
            std::lock_guard locked(link->lock);
            link->bus = bus;
        }
        while (!link->ended) {
            GstMessage *message = gst_bus_timed_pop_filtered(
                bus, WakeEvery,
                GstMessageType(GST_MESSAGE_DEVICE_ADDED | GST_MESSAGE_DEVICE_REMOVED | GST_MESSAGE_DEVICE_CHANGED
                               | GST_MESSAGE_APPLICATION));
            // Null means WakeEvery passed without a message. Going round again checks ended, which
            // also ends the loop when the owner went before bus was set and could post nothing.
            if (!message)
                continue;
            const bool device = GST_MESSAGE_TYPE(message) != GST_MESSAGE_APPLICATION;
            gst_message_unref(message);
            if (device)
                tell(pulseOutputs(monitor));
        }
        {
            std::lock_guard locked(link->lock);
            link->bus = nullptr;
        }
        gst_object_unref(bus);
        gst_device_monitor_stop(monitor);
        gst_object_unref(monitor);
        finish();
    }).detach();
}

void SoundOutputDevices::take(const QList<SoundOutputDevice> &devices)
{
    // The first list is signalled even when it is empty and so equals the initial m_devices.
    const bool changed = !m_known || devices != m_devices;
    m_known = true;
    m_devices = devices;
    if (changed)
        emit devicesChanged(m_devices);
}

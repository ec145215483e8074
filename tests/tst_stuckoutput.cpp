// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"
#include "playback/mediaplayer.h"
#include "playback/mediapanel.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// The desktop's output as a sound server that stops answering makes it: a
// clocked sink whose state changes and seeks wait while the gate is shut, as
// pulsesink waits on a server that was stopped.
struct Gate
{
    std::mutex lock;
    std::condition_variable opened;
    bool shut = false;
    int waiting = 0;             // state changes held at the gate
    std::atomic<int> sinks{0};   // stuck sinks alive
    std::atomic<GstElement *> sink{nullptr}; // the last one made, while alive

    void close()
    {
        std::lock_guard locked(lock);
        shut = true;
    }
    void open()
    {
        {
            std::lock_guard locked(lock);
            shut = false;
        }
        opened.notify_all();
    }
    int held()
    {
        std::lock_guard locked(lock);
        return waiting;
    }
};

Gate gate;
GstElementClass *fakeSinkClass = nullptr;

void waitAtGate()
{
    std::unique_lock locked(gate.lock);
    ++gate.waiting;
    gate.opened.wait(locked, [] { return !gate.shut; });
    --gate.waiting;
}

GstStateChangeReturn changeStateAtGate(GstElement *element, GstStateChange transition)
{
    waitAtGate();
    return fakeSinkClass->change_state(element, transition);
}

gboolean sendEventAtGate(GstElement *element, GstEvent *event)
{
    waitAtGate();
    return fakeSinkClass->send_event(element, event);
}

void finalizeStuckSink(GObject *object)
{
    GstElement *self = GST_ELEMENT(object);
    gate.sink.compare_exchange_strong(self, nullptr);
    --gate.sinks;
    G_OBJECT_CLASS(fakeSinkClass)->finalize(object);
}

void initStuckSinkClass(gpointer klass, gpointer)
{
    fakeSinkClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    GST_ELEMENT_CLASS(klass)->change_state = changeStateAtGate;
    GST_ELEMENT_CLASS(klass)->send_event = sendEventAtGate;
    G_OBJECT_CLASS(klass)->finalize = finalizeStuckSink;
}

void initStuckSink(GTypeInstance *instance, gpointer)
{
    gate.sink = GST_ELEMENT(instance);
    ++gate.sinks;
}

// Whether the sink has come to state, with no change under way: a pause
// completes on a streaming thread, which the gate would hold instead.
bool sinkSettledAt(GstState state)
{
    GstElement *sink = gate.sink;
    GstState now = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    return sink && gst_element_get_state(sink, &now, &pending, 0) == GST_STATE_CHANGE_SUCCESS && now == state;
}

GstElement *makeStuckSink()
{
    static const GType type = [] {
        GstElement *fake = gst_element_factory_make("fakesink", nullptr);
        const GType parent = G_OBJECT_TYPE(fake);
        gst_object_unref(gst_object_ref_sink(fake));
        GTypeQuery query;
        g_type_query(parent, &query);
        return g_type_register_static_simple(parent, "TestStuckSink", query.class_size, initStuckSinkClass,
                                             query.instance_size, initStuckSink, GTypeFlags(0));
    }();
    return GST_ELEMENT(g_object_new(type, "sync", TRUE, nullptr));
}

} // namespace

// What a sound server that stops answering does to the player: every call
// returns within its bound, the song goes on silently from where it was,
// the stuck pipeline is freed once its call returns, and the song is heard
// again once the look finds the output.
class TestStuckOutput : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aStuckOutputCostsNoSong_data();
    void aStuckOutputCostsNoSong();
    void quitNeverWaitsOnAStuckOutput();

private:
    QTemporaryDir m_dir;
    QString m_song;
    QString m_next;
};

void TestStuckOutput::init()
{
    QVERIFY(m_dir.isValid());
    m_song = m_dir.filePath(QStringLiteral("long.wav"));
    m_next = m_dir.filePath(QStringLiteral("next.wav"));
    if (!QFile::exists(m_song))
        QVERIFY(writeWav(m_song, 30.0) && writeWav(m_next, 30.0, 660));
}

void TestStuckOutput::cleanup()
{
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(gate.sinks.load(), 0, 10000);
}

void TestStuckOutput::aStuckOutputCostsNoSong_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("pause") << QStringLiteral("pause");
    QTest::newRow("resume") << QStringLiteral("resume");
    QTest::newRow("seek") << QStringLiteral("seek");
    QTest::newRow("next") << QStringLiteral("next");
}

void TestStuckOutput::aStuckOutputCostsNoSong()
{
    QFETCH(QString, call);
    MediaPlayer media(GstEngine::Output::Automatic);
    media.engine().setDesktopSink(makeStuckSink);
    MediaPanel panel(media);
    QSignalSpy silent(&media.engine(), &GstEngine::noSoundOutput);
    QSignalSpy found(&media.engine(), &GstEngine::soundOutputFound);
    QSignalSpy errors(&media, &MediaComponent::error);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(QFile::encodeName(m_song));
    media.play();
    QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > 500, 10000);
    QCOMPARE(gate.sinks.load(), 1);
    if (call == QLatin1String("resume")) {
        media.pause();
        QCOMPARE(media.state(), Playback::State::Paused);
        QTRY_VERIFY_WITH_TIMEOUT(sinkSettledAt(GST_STATE_PAUSED), 10000);
    }
    const qint64 before = media.currentPosition();

    gate.close();
    qint64 from = before;
    if (call == QLatin1String("pause") || call == QLatin1String("resume")) {
        call == QLatin1String("pause") ? media.pause() : media.play();
    } else if (call == QLatin1String("seek")) {
        from = 10000;
        media.seek(from);
    } else {
        from = 0;
        media.setFileName(QFile::encodeName(m_next));
        media.play();
    }
    // Back here while the sink waits, or is yet to wait, at the gate: the
    // window never waited for it.
    QTRY_COMPARE_WITH_TIMEOUT(gate.held(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(silent.count(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(panel.message(), QStringLiteral("No sound output: playing silently"), 5000);

    // The song goes on silently from where it was, paused as it was.
    if (call == QLatin1String("pause")) {
        QCOMPARE(media.state(), Playback::State::Paused);
        QVERIFY(media.currentPosition() >= before);
        media.play();
    }
    QCOMPARE(media.state(), Playback::State::Playing);
    QTRY_COMPARE_WITH_TIMEOUT(panel.status(), QStringLiteral("No sound"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > from + 300, 10000);
    QVERIFY(media.currentPosition() >= from);
    QCOMPARE(media.fileName(), QFile::encodeName(call == QLatin1String("next") ? m_next : m_song));

    // The server answers again: the stuck pipeline is freed, and the look
    // finds the output, on which the song goes on from where it is.
    const qint64 silentAt = media.currentPosition();
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(gate.sinks.load(), 1, 10000); // the desktop's output again, and only it
    QCOMPARE(panel.status(), QStringLiteral("Playing"));
    QVERIFY(media.currentPosition() >= silentAt);
    QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > silentAt + 300, 10000);
    QCOMPARE(silent.count(), 1);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(ends.count(), 0);
}

void TestStuckOutput::quitNeverWaitsOnAStuckOutput()
{
    {
        MediaPlayer media(GstEngine::Output::Automatic);
        media.engine().setDesktopSink(makeStuckSink);
        media.setFileName(QFile::encodeName(m_song));
        media.play();
        QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > 200, 10000);
        gate.close();
    }
    // Gone while its sink waits, or is yet to wait, at the gate.
    QTRY_COMPARE_WITH_TIMEOUT(gate.held(), 1, 5000);
    QCOMPARE(gate.sinks.load(), 1);
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(gate.sinks.load(), 0, 10000); // freed once it returned
}

QTEST_MAIN(TestStuckOutput)
#include "tst_stuckoutput.moc"

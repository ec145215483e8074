// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"
#include "playback/loudnesscache.h"
#include "playback/loudnessmeter.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A process of its own: GStreamer's shared threads take their priority from
// the thread that first needs one, here the meter's.
class TestLoudnessPriority : public QObject
{
    Q_OBJECT
private slots:
    void measuringLeavesPlaybackAtItsPriority();
};

namespace {

// The nice value of each of this process's threads that has the name.
QList<int> niceOf(const QByteArray &name)
{
    QList<int> found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            found << fields[16].toInt(); // nice, the 19th field of stat
    }
    return found;
}

} // namespace

void TestLoudnessPriority::measuringLeavesPlaybackAtItsPriority()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString measured = dir.filePath(QStringLiteral("measured.wav"));
    const QString played = dir.filePath(QStringLiteral("played.wav"));
    QVERIFY(writeWav(measured, 600.0) && writeWav(played, 30.0, 660));
    // The meter starts GStreamer and measures a long song while another plays.
    LoudnessMeter meter(std::make_shared<LoudnessCache>(dir.filePath(QStringLiteral("loudness"))));
    meter.measure({QFile::encodeName(measured)});
    QTRY_VERIFY_WITH_TIMEOUT(!niceOf("typefind:sink").isEmpty(), 10000);
    QCOMPARE(niceOf("typefind:sink"), QList<int>{19});
    GstEngine engine(GstEngine::Output::Silent);
    QSignalSpy playing(&engine, &Engine::playing);
    engine.setFile(QFile::encodeName(played));
    engine.play();
    QVERIFY(playing.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!niceOf("aqueue:src").isEmpty(), 10000);
    // The song's sound at the program's priority, the measure's still at the lowest.
    QCOMPARE(niceOf("aqueue:src"), QList<int>{0});
    QVERIFY(niceOf("typefind:sink").contains(19));
    engine.stop();
    meter.stop();
}

QTEST_MAIN(TestLoudnessPriority)
#include "tst_loudnesspriority.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"
#include "playback/loudnesscache.h"
#include "playback/loudnessmeter.h"
#include "playback/songchecker.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// Measuring runs in the song worker at the lowest priority; nothing of this
// process's, where songs play, is lowered by it.
class TestLoudnessPriority : public QObject
{
    Q_OBJECT
private slots:
    void measuringLeavesPlaybackAtItsPriority();
};

namespace {

// The nice value of a thread or process from its stat file; -100 when unread.
int niceIn(const QString &statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return -100;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields[16].toInt() : -100; // nice, the 19th field of stat
}

// The nice value of each of this process's threads that has the name, or of all of them.
QList<int> niceOf(const QByteArray &name = {})
{
    QList<int> found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || (!name.isEmpty() && comm.readAll().trimmed() != name))
            continue;
        found << niceIn(tasks.filePath(task + QStringLiteral("/stat")));
    }
    return found;
}

// The nice values of this process's children.
QList<int> childrenNice()
{
    QList<int> found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' '))
            if (!pid.trimmed().isEmpty())
                found << niceIn(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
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
    // The meter measures a long song in the worker while another plays here.
    LoudnessMeter meter(std::make_shared<LoudnessCache>(dir.filePath(QStringLiteral("loudness"))),
                        std::make_shared<SongChecker>());
    meter.measure({QFile::encodeName(measured)});
    QTRY_VERIFY_WITH_TIMEOUT(childrenNice().contains(19), 10000);
    GstEngine engine(GstEngine::Output::Silent);
    QSignalSpy playing(&engine, &Engine::playing);
    engine.setFile(QFile::encodeName(played));
    engine.play();
    QVERIFY(playing.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!niceOf("aqueue:src").isEmpty(), 10000);
    // Every thread of this process at its priority, the measure still at the lowest in the worker.
    const int own = niceIn(QStringLiteral("/proc/self/stat"));
    const QList<int> here = niceOf();
    QVERIFY2(std::all_of(here.cbegin(), here.cend(), [own](int nice) { return nice == own; }),
             qPrintable(QStringLiteral("%1 threads, nice %2, the program's %3").arg(here.size()).arg(here.last()).arg(own)));
    QVERIFY(childrenNice().contains(19));
    engine.stop();
    meter.stop();
}

QTEST_MAIN(TestLoudnessPriority)
#include "tst_loudnesspriority.moc"

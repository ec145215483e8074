// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/missingfilecheck.h"

#include "playlist/streamurl.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

// Drives past these many share the last thread.
constexpr int MaxThreads = 16;

} // namespace

// Shared with the threads, which may outlive the check when a stat never
// returns: it then finds the check gone and ends.
struct MissingFileCheck::State
{
    // Set with probe before any thread starts and only read afterwards, so neither needs the lock.
    std::vector<QByteArray> paths;
    Probe probe;
    std::mutex lock;
    // Neighbouring bits share a byte, so even writes to different entries must hold the lock.
    std::vector<bool> missing; // with lock
    int answered = 0;          // with lock
    std::atomic<bool> abandoned{false};
};

MissingFileCheck::MissingFileCheck(QObject *parent, Probe probe)
    : QObject(parent), m_probe(probe ? std::move(probe) : Probe(&MissingFileCheck::isMissing))
{
    m_bound.setSingleShot(true);
    m_bound.setInterval(AnswerBoundMs);
    connect(&m_bound, &QTimer::timeout, this, &MissingFileCheck::finish);
}

MissingFileCheck::~MissingFileCheck()
{
    // The threads are detached and not waited for, since a stat may hang. They hold the state by
    // shared pointer and stop before their next file.
    if (m_state)
        m_state->abandoned = true;
}

QList<QByteArray> MissingFileCheck::systemMountPoints()
{
    QList<QByteArray> points;
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return points;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2)
            continue;
        // Blanks and the like are written as octal escapes: "\040".
        QByteArray point = fields[1];
        // "\040" is octal for 32, a blank. The search goes on one past the decoded character, so a
        // backslash that came from "\134" is not taken for the start of another escape.
        for (qsizetype at = point.indexOf('\\'); at >= 0 && at + 3 < point.size(); at = point.indexOf('\\', at + 1))
            point.replace(at, 4, QByteArray(1, char(point.mid(at + 1, 3).toInt(nullptr, 8))));
        points << point;
    }
    return points;
}

// Gives each path the index of the longest mount point that holds it, or -1 for none. With "/" and
// "/mnt", "/mnt/a.mp3" gets 1, but "/mnt2/a.mp3" gets 0, because a "/" must follow the point.
std::vector<int> MissingFileCheck::driveOf(const std::vector<QByteArray> &paths, const QList<QByteArray> &points)
{
    std::vector<int> drives(paths.size(), -1);
    for (size_t i = 0; i < paths.size(); ++i) {
        qsizetype longest = -1;
        for (int p = 0; p < int(points.size()); ++p) {
            const QByteArray &point = points[p];
            const bool holds = point == "/" ? paths[i].startsWith('/')
                                            : paths[i] == point || paths[i].startsWith(point + '/');
            if (holds && point.size() > longest) {
                longest = point.size();
                drives[i] = p;
            }
        }
    }
    return drives;
}

bool MissingFileCheck::isMissing(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) == 0)
        return false;
    // Other failures, such as a denied permission, do not prove the file is gone, so it is not
    // called missing.
    return errno == ENOENT || errno == ENOTDIR;
}

void MissingFileCheck::check(const std::vector<QByteArray> &paths)
{
    // A new check replaces a running one, whose checked() is then not raised.
    if (m_state)
        m_state->abandoned = true;
    auto state = std::make_shared<State>();
    state->paths = paths;
    state->probe = m_probe;
    // Entries still unanswered when the time runs out are thus reported as not missing.
    state->missing.assign(paths.size(), false);
    m_state = state;
    m_bound.start();
    // One thread a drive, each taking its drive's entries in order.
    const std::vector<int> drives =
        driveOf(paths, m_mountPoints.isEmpty() ? systemMountPoints() : m_mountPoints);
    QHash<int, std::vector<size_t>> byDrive;
    // Drive 20 joins drive 15 under key 15; paths on no mount point, such as stations, share key
    // -1.
    for (size_t i = 0; i < paths.size(); ++i)
        byDrive[qMin(drives[i], MaxThreads - 1)].push_back(i);
    QPointer<MissingFileCheck> self(this);
    for (const std::vector<size_t> &entries : std::as_const(byDrive)) {
        std::thread([state, self, entries] {
            for (size_t n = 0; n < entries.size(); ++n) {
                if (state->abandoned)
                    return;
                const size_t i = entries[n];
                // A station is no file: it is never missing.
                const bool gone = !isStreamUrl(state->paths[i]) && state->probe(state->paths[i]);
                // Taken after the probe, so a hanging stat cannot block the other threads.
                std::lock_guard locked(state->lock);
                state->missing[i] = gone;
                ++state->answered;
                // Told now and then, when a drive is done, and at the end:
                // not one event per file.
                if (state->answered % 256 == 0 || n + 1 == entries.size()
                    || state->answered == int(state->paths.size()))
                    QMetaObject::invokeMethod(QCoreApplication::instance(), [self, state] {
                        // Runs in the application's thread. Drops events of a check that was
                        // destroyed, replaced or already finished.
                        if (self && self->m_state == state)
                            self->onAnswer();
                    }, Qt::QueuedConnection);
            }
        }).detach();
    }
    // No thread was started, so nothing else would end the check; checked() is raised before
    // check() returns.
    if (paths.empty())
        finish();
}

// Restarts the timer while answers are due, so the bound limits the silence between reports and
// not the whole check.
void MissingFileCheck::onAnswer()
{
    int answered = 0;
    {
        // Released before finish(), which takes the same lock and would otherwise deadlock.
        std::lock_guard locked(m_state->lock);
        answered = m_state->answered;
    }
    emit progress(answered, int(m_state->paths.size()));
    if (answered == int(m_state->paths.size()))
        finish();
    else
        m_bound.start();
}

void MissingFileCheck::finish()
{
    if (!m_state)
        return;
    m_bound.stop();
    // Leaves m_state null, so late events and a second finish() do nothing, and a receiver of
    // checked() can start a new check.
    std::shared_ptr<State> state = std::move(m_state);
    state->abandoned = true;
    std::vector<bool> missing;
    {
        std::lock_guard locked(state->lock);
        // Copied under the lock, as after a timeout threads may still be writing.
        missing = state->missing;
    }
    emit checked(missing);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songworker.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <utility>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a worker process at the other end of a socket pair and puts one request at a time to it.
// ask() calls start() when no socket is open, sends the request, waits for the reply within the
// bound, and calls end() when the reply is unusable, so that the next ask() starts a fresh
// process. m_asking is held through a whole request and keeps start() and end() from overlapping;
// m_lock is held briefly around the state that cancel() and the counters read from other threads.
extern char **environ;

Q_LOGGING_CATEGORY(lcSongWorker, "musicplayer.songworker", QtInfoMsg)

namespace {

constexpr int MaxFailedStarts = 3;
// Its program and Qt's core library, loaded from a cold disk.
constexpr std::chrono::seconds HelloBound{3};
constexpr int WorkerSocketFd = 3;
const char *const ProgramName = "musicplayer-songworker";

std::mutex programLock;
QString chosenProgram;

// Beside the running program (a build), then where an install beside it
// keeps it (whatever its prefix), then where this build installs it.
QStringList candidates()
{
    QStringList found;
    // The link is resolved to the real file, so a player started through a symlink still looks
    // beside its own binary. It is empty when the link cannot be resolved, and then the installed
    // path is the one candidate.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty()) {
        const QString folder = QFileInfo(self).absolutePath();
        found << folder + QLatin1Char('/') + QLatin1String(ProgramName)
              << folder + QStringLiteral("/../" MUSICPLAYER_INSTALL_LIBEXECDIR_NAME "/musicplayer/")
                + QLatin1String(ProgramName);
    }
    found << QStringLiteral(MUSICPLAYER_INSTALL_LIBEXECDIR "/musicplayer/") + QLatin1String(ProgramName);
    return found;
}

} // namespace

SongWorker::SongWorker(Priority priority) : m_priority(priority) {}

// Taking m_asking waits for a request that is still out, up to its bound, unless cancel() cuts it
// short.
SongWorker::~SongWorker()
{
    std::lock_guard asking(m_asking);
    end();
}

QString SongWorker::program()
{
    std::lock_guard locked(programLock);
    if (chosenProgram.isEmpty()) {
        const QStringList places = candidates();
        // The last candidate is the fallback when none is executable, so the path is not empty and
        // the warning in start() can name it.
        chosenProgram = places.last();
        for (const QString &place : places)
            if (QFileInfo(place).isExecutable()) {
                chosenProgram = QFileInfo(place).absoluteFilePath();
                break;
            }
    }
    return chosenProgram;
}

// A worker that already runs is kept; the next start() uses the new path. An empty path makes
// program() search again.
void SongWorker::setProgram(const QString &path)
{
    std::lock_guard locked(programLock);
    chosenProgram = path;
}

bool SongWorker::isGone() const
{
    std::lock_guard locked(m_lock);
    return m_failedStarts >= MaxFailedStarts;
}

int SongWorker::starts() const
{
    std::lock_guard locked(m_lock);
    return m_starts;
}

int SongWorker::deaths() const
{
    std::lock_guard locked(m_lock);
    return m_deaths;
}

// Spawns the process, then proves it with a Hello before any song is sent. Returns true with m_pid
// and m_socket set, or false with both back at -1 once a socket pair was made.
bool SongWorker::start()
{
    {
        std::lock_guard locked(m_lock);
        if (m_failedStarts >= MaxFailedStarts)
            return false;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The worker's end goes to 3 by dup2, which clears its close-on-exec; one
    // that is 3 already would keep it.
    if (ends[1] == WorkerSocketFd) {
        // The lowest number allowed is 4, so the copy cannot land on 3 again. A failed copy leaves
        // -1, which skips the spawn below and is reported as EBADF.
        const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, WorkerSocketFd + 1);
        ::close(ends[1]);
        ends[1] = moved;
    }
    const QByteArray path = QFile::encodeName(program());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], WorkerSocketFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The player's blocked signals and ignored ones are not the worker's.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char serve[] = "--serve";
    char lowest[] = "--lowest-priority";
    // Without the lowest priority the third entry is null and ends the list early, so the program
    // sees just --serve.
    char *argv[] = {const_cast<char *>(path.constData()), serve, m_priority == Priority::Lowest ? lowest : nullptr,
                    nullptr};
    pid_t pid = -1;
    const int error = ends[1] >= 0 ? ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ) : EBADF;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The player's copy of the worker's end must go: while it stayed open, the death of the worker
    // would not show as a closed socket.
    if (ends[1] >= 0)
        ::close(ends[1]);
    bool started = error == 0;
    {
        std::lock_guard locked(m_lock);
        m_pid = started ? pid : -1;
        // Stored even when the spawn failed, so that end() closes it.
        m_socket = ends[0];
        if (started)
            ++m_starts;
    }
    if (started) {
        // Its answer says it runs, and speaks this version.
        SongMessage reply;
        const quint32 serial = ++m_serial;
        started = sendSongMessage(ends[0], {SongRequest::Hello, serial, {}, -1})
            && receiveSongMessage(ends[0], MaxReplyBody, &reply, std::chrono::steady_clock::now() + HelloBound)
                == ReceiveResult::Received
            && reply.kind == SongRequest::Hello && reply.serial == serial
            && reply.body == QByteArray(1, char(SongWorkerVersion));
    } else {
        qCWarning(lcSongWorker).noquote() << "cannot start" << QString::fromLocal8Bit(path) << "-"
                                          << QString::fromLocal8Bit(std::strerror(error));
    }
    if (!started)
        end();
    std::lock_guard locked(m_lock);
    if (started) {
        m_failedStarts = 0;
        return true;
    }
    // A program that is not there, or cannot run, will not later either.
    if (error != 0)
        m_failedStarts = MaxFailedStarts - 1;
    // Failed Hellos count 1, 2, 3 and a good one resets the count to 0. A spawn error jumps to 2
    // first, so this step makes it 3 at once and isGone() turns true.
    if (++m_failedStarts == MaxFailedStarts)
        qCWarning(lcSongWorker) << "the song worker does not start: songs play without their tags and measures";
    return false;
}

// Can be called with nothing running: both values are then -1 and nothing happens.
void SongWorker::end()
{
    pid_t pid;
    int socket;
    {
        std::lock_guard locked(m_lock);
        // The pid is taken out under the lock before the process is reaped, so a cancel() from
        // another thread cannot signal a pid the system has given to something else.
        pid = std::exchange(m_pid, -1);
        socket = std::exchange(m_socket, -1);
    }
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        int status = 0;
        // Reaps the killed process so that it does not stay as a zombie; a signal that interrupts
        // the wait just repeats it.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (socket >= 0)
        ::close(socket);
}

SongWorker::Reply SongWorker::ask(SongRequest kind, int fd, std::chrono::milliseconds bound)
{
    std::lock_guard asking(m_asking);
    // m_socket is read without m_lock because it changes only with m_asking held, which this
    // thread has. A failed start returns the default Reply, whose result is Gone.
    if (m_socket < 0 && !start())
        return {};
    const quint32 serial = ++m_serial;
    {
        std::lock_guard locked(m_lock);
        m_asked = true;
        m_cancelled = false;
    }
    SongMessage reply;
    const bool sent = sendSongMessage(m_socket, {kind, serial, {}, fd});
    const ReceiveResult received =
        sent ? receiveSongMessage(m_socket, MaxReplyBody, &reply, std::chrono::steady_clock::now() + bound)
             : ReceiveResult::Closed;
    // No reply needs a descriptor, so one that came along is closed rather than leaked.
    if (reply.fd >= 0)
        ::close(reply.fd);
    bool cancelled;
    {
        std::lock_guard locked(m_lock);
        m_asked = false;
        cancelled = m_cancelled;
    }
    // The serial ties the reply to this request, and the first body byte must be an outcome of 0
    // to 2; an empty body or a byte of 3 makes the request Failed.
    const bool answered = received == ReceiveResult::Received && reply.kind == kind && reply.serial == serial
        && !reply.body.isEmpty() && quint8(reply.body.at(0)) <= quint8(SongOutcome::OverBudget);
    if (answered && !cancelled)
        return {Result::Done, SongOutcome(quint8(reply.body.at(0))), reply.body.mid(1)};
    // The worker is not kept after this: a late reply could still arrive on the socket and be read
    // as the answer to the next request. A cancelled request comes here even if its reply was
    // complete, as its worker has been killed.
    end();
    if (cancelled)
        return {Result::Cancelled, SongOutcome::Refused, {}};
    {
        std::lock_guard locked(m_lock);
        ++m_deaths;
    }
    qCInfo(lcSongWorker) << "the song worker" << (received == ReceiveResult::TimedOut ? "ran over its bound" : "died")
                         << "on a song";
    return {Result::Failed, SongOutcome::Refused, {}};
}

// Works only while a request is out, so a call during start() or between requests changes nothing.
// Killing the worker closes its end of the socket, which wakes the receive in ask(); ask() then
// reaps it.
void SongWorker::cancel()
{
    std::lock_guard locked(m_lock);
    if (m_asked && !m_cancelled && m_pid > 0) {
        m_cancelled = true;
        ::kill(m_pid, SIGKILL);
    }
}

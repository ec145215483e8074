// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/songworkerprotocol.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <mutex>
#include <sys/types.h>

// One song worker process (musicplayer-songworker) and the player's side of
// its socket: started at the first request, started again after it dies.
// A request that it does not answer within its bound, or that it dies on,
// is the song's fault: the worker is killed and the request Failed. A
// program that cannot be run, or one that does not answer its first
// message three times in a row, is gone for the run. Safe from any
// thread; one request at a time, the others wait their turn.
class SongWorker
{
public:
    enum class Result {
        Done,      // answered; outcome and body are the worker's
        Failed,    // the song crashed it, ran over its bound or made it say nonsense
        Gone,      // no worker runs, or none would answer
        Cancelled, // cancel() came first
    };
    struct Reply
    {
        Result result = Result::Gone;
        SongOutcome outcome = SongOutcome::Refused;
        QByteArray body; // after the outcome
    };

    // Normal: what it reads and checks is on the way to what plays, and must
    // keep up on a busy machine. Lowest: what it measures waits for all else.
    enum class Priority { Normal, Lowest };

    explicit SongWorker(Priority priority = Priority::Normal);
    ~SongWorker();
    SongWorker(const SongWorker &) = delete;
    SongWorker &operator=(const SongWorker &) = delete;

    // Asks kind about the open file fd (passed along, left open here); the
    // worker may take bound to answer.
    Reply ask(SongRequest kind, int fd, std::chrono::milliseconds bound);
    // What is asked now ends at once as Cancelled (the worker is killed; the
    // next request starts another).
    void cancel();
    // Whether it is gone for the run: it could not be started.
    bool isGone() const;
    // How often one was started, and how often one died or was killed
    // over a song.
    int starts() const;
    int deaths() const;

    // The worker's program: beside the running program, else where it is
    // installed; setProgram names another (the tests' build).
    static QString program();
    static void setProgram(const QString &path);

private:
    const Priority m_priority;
    // Both with m_asking held.
    bool start();
    void end();

    std::mutex m_asking; // held through a request
    mutable std::mutex m_lock; // the process's state below, short
    pid_t m_pid = -1;
    int m_socket = -1;
    quint32 m_serial = 0;
    int m_failedStarts = 0;
    int m_starts = 0;
    int m_deaths = 0;
    bool m_asked = false;     // a request is out
    bool m_cancelled = false; // and cancel() came
};

// SPDX-License-Identifier: GPL-3.0-or-later
// musicplayer-songworker: reads and measures songs for the player, in a
// process of its own, so that a parser that crashes or runs on takes only
// this process with it. Started by the player (SongWorker) with its end of a
// Unix socket as descriptor 3; answers one request at a time (see
// playback/songworkerprotocol.h) and ends when the player goes.
#include "playback/songjob.h"
#include "playback/songworkerprotocol.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int SocketFd = 3;

// Every thread made from here on inherits both: nothing here competes with
// what plays, for the processor or for the disk. For measuring: what reads
// and checks the songs ahead must keep up with playback on a busy machine.
void lowerPriority()
{
    ::setpriority(PRIO_PROCESS, 0, 19);
    constexpr int IoprioClassIdle = 3;
    constexpr int IoprioClassShift = 13;
    constexpr int IoprioWhoProcess = 1;
    ::syscall(SYS_ioprio_set, IoprioWhoProcess, 0, IoprioClassIdle << IoprioClassShift);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool lowest = argc == 3 && std::strcmp(argv[2], "--lowest-priority") == 0;
    if ((argc != 2 && !lowest) || std::strcmp(argv[1], "--serve") != 0) {
        std::fputs("musicplayer-songworker is started by musicplayer, not by hand.\n", stderr);
        return 2;
    }
    // Gone with the player, whatever way it goes.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 0;
    std::signal(SIGPIPE, SIG_IGN);
    if (lowest)
        lowerPriority();
    for (;;) {
        SongMessage request;
        if (receiveSongMessage(SocketFd, MaxRequestBody, &request) != ReceiveResult::Received)
            return 0;
        const bool needsFile = request.kind != SongRequest::Hello;
        if (needsFile != (request.fd >= 0)) {
            if (request.fd >= 0)
                ::close(request.fd);
            return 1;
        }
        SongMessage reply{request.kind, request.serial, answerSongRequest(request.kind, request.fd), -1};
        if (request.fd >= 0)
            ::close(request.fd);
        if (!sendSongMessage(SocketFd, reply))
            return 0;
    }
}

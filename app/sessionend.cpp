// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sessionend.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGTERM travels from the handler through this pipe to a socket notifier, and so reaches the
// event loop as terminated. The pipe is global because a handler is given no object; -1 marks it
// closed. Logout requests come separately, from the GUI application, which must exist before
// SessionEnd is made.
int signalPipe[2] = {-1, -1};

void onTerm(int)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

SessionEnd::SessionEnd(QObject *parent) : QObject(parent)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::onSignalled);
        struct sigaction action{};
        action.sa_handler = onTerm;
        sigemptyset(&action.sa_mask);
        // A second SIGTERM ends the program at once, should the first find it stuck.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(SIGTERM, &action, nullptr);
    }
    // Null under a plain QCoreApplication, which has no session requests.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { emit saveRequested(); });
}

SessionEnd::~SessionEnd()
{
    if (!m_notifier)
        return;
    // The default action returns before the pipe closes, so no handler writes to a closed
    // descriptor.
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &action, nullptr);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void SessionEnd::onSignalled()
{
    char bytes[64];
    // Non-blocking, so the read fails once the pipe is empty and the loop ends.
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    emit terminated();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/missingfilecheck.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <sys/stat.h>

// Shared with the thread, which may outlive the check when a stat never
// returns: it then finds the check gone and ends.
struct MissingFileCheck::State
{
    std::vector<QByteArray> paths;
    Probe probe;
    std::mutex lock;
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
    if (m_state)
        m_state->abandoned = true;
}

bool MissingFileCheck::isMissing(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) == 0)
        return false;
    return errno == ENOENT || errno == ENOTDIR;
}

void MissingFileCheck::check(const std::vector<QByteArray> &paths)
{
    if (m_state)
        m_state->abandoned = true;
    auto state = std::make_shared<State>();
    state->paths = paths;
    state->probe = m_probe;
    state->missing.assign(paths.size(), false);
    m_state = state;
    m_bound.start();
    QPointer<MissingFileCheck> self(this);
    std::thread([state, self] {
        for (size_t i = 0; i < state->paths.size() && !state->abandoned; ++i) {
            const bool gone = state->probe(state->paths[i]);
            std::lock_guard locked(state->lock);
            state->missing[i] = gone;
            ++state->answered;
            // Told now and then, and at the end: not one event per file.
            if (state->answered % 256 == 0 || state->answered == int(state->paths.size()))
                QMetaObject::invokeMethod(QCoreApplication::instance(), [self, state] {
                    if (self && self->m_state == state)
                        self->onAnswer();
                }, Qt::QueuedConnection);
        }
    }).detach();
    if (paths.empty())
        finish();
}

void MissingFileCheck::onAnswer()
{
    int answered = 0;
    {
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
    std::shared_ptr<State> state = std::move(m_state);
    state->abandoned = true;
    std::vector<bool> missing;
    {
        std::lock_guard locked(state->lock);
        missing = state->missing;
    }
    emit checked(missing);
}

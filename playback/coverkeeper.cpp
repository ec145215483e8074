// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/coverkeeper.h"

#include "playback/coverart.h"

#include <QUrl>

// Keeps one picture at a time on a single worker thread and brings the answer back to this
// object's own thread through a queued call. Each new request raises a counter, and done() drops
// an answer whose number is no longer the newest.
CoverKeeper::CoverKeeper(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

CoverKeeper::~CoverKeeper()
{
    // Waiting jobs are dropped, but a running one uses this object and must end before the members
    // go.
    m_pool.clear();
    m_pool.waitForDone();
}

void CoverKeeper::keep(const QByteArray &song, const QByteArray &picture)
{
    // The same bytes again (shared, or equal): nothing new to do.
    if (song == m_song && picture.size() == m_picture.size()
        && (picture.constData() == m_picture.constData() || picture == m_picture))
        return;
    m_song = song;
    m_picture = picture;
    ++m_asked;
    m_url.clear();
    if (picture.isEmpty())
        return;
    // Songs of one album often share a picture: url() is set before keep() returns, with no job
    // and no settled().
    if (picture.size() == m_keptPicture.size() && picture == m_keptPicture) {
        m_url = m_keptUrl;
        return;
    }
    // Only the newest is wanted: one still waiting for the thread is dropped.
    m_pool.clear();
    // Copied into the job, so the worker never reads members that this thread may change.
    const quint64 asked = m_asked;
    const QString folder = m_folder;
    m_pool.start([this, asked, picture, folder] {
        QString problem;
        const QString path = keepEmbeddedCover(picture, folder, &problem);
        QMetaObject::invokeMethod(this, [this, asked, path, problem] { done(asked, path, problem); },
                                  Qt::QueuedConnection);
    });
}

void CoverKeeper::done(quint64 asked, const QString &path, const QString &problem)
{
    if (asked != m_asked)
        return;
    if (!problem.isEmpty() && m_toldFor != m_song) {
        m_toldFor = m_song;
        qCWarning(lcCovers).noquote() << QString::fromLocal8Bit(m_song) << "-" << problem;
    }
    if (!path.isEmpty()) {
        m_url = QUrl::fromLocalFile(path).toString();
        m_keptPicture = m_picture;
        m_keptUrl = m_url;
    }
    emit settled();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

// The playing song's embedded picture as a file the desktop can be named:
// checked, hashed and written (keepEmbeddedCover) on a thread of its own,
// so a large one never holds the window. url() is empty until it is kept;
// settled() says when the picture in hand is kept or refused. A picture refused is said once per song,
// however often its tags come again.
class CoverKeeper : public QObject
{
    Q_OBJECT
public:
    explicit CoverKeeper(QObject *parent = nullptr);
    // Waits for the picture in hand.
    ~CoverKeeper() override;

    // Where pictures are kept; empty: none is.
    void setFolder(const QString &folder) { m_folder = folder; }
    // song's picture as its tags have it now (empty: none).
    void keep(const QByteArray &song, const QByteArray &picture);
    QString url() const { return m_url; }

signals:
    void settled();

private:
    void done(quint64 asked, const QString &path, const QString &problem);

    QThreadPool m_pool;
    QString m_folder;
    QByteArray m_song;
    QByteArray m_picture;
    quint64 m_asked = 0; // which keep() the answer in hand is for
    QString m_url;
    QByteArray m_keptPicture; // the last picture kept, as m_keptUrl
    QString m_keptUrl;
    QByteArray m_toldFor; // the song whose refused picture was said
};

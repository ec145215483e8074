// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcCovers)

// The pictures the desktop's sound menu shows for a song.

// A picture taken from a song's tags, kept once in folder under a name made
// of its bytes; its path, or empty (and said in the log) when it is no
// picture or larger than 16 MB.
QString keepEmbeddedCover(const QByteArray &bytes, const QString &folder);

// The picture beside a song in its folder: cover.*, folder.* or front.*
// (jpg, jpeg, png; any case), in that order; empty when there is none that
// can be read. Remembers the last folder looked in until forget().
class FolderCovers
{
public:
    QString find(const QByteArray &songPath);
    void forget() { m_folder.clear(); }

private:
    QString m_folder;
    QString m_cover;
};

#pragma once

#include <QString>
#include <QStringList>

class PlaylistModel;

// Writes a 16-bit mono PCM WAV file holding a sine tone of the given length.
bool writeWav(const QString &path, double seconds, int frequency = 440);

// Writes bytes to path, creating or replacing it.
bool writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);

// The lines a playlist list shows, top to bottom.
QStringList listLines(const PlaylistModel &model);

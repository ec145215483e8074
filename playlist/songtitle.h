// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The text after the last '/', the whole path when it has none, empty when it
// ends with one. A backslash is an ordinary character. A stream entry is
// named by its host and the last part of its path (streamTitle()).
QByteArray songTitle(const QByteArray &path);

// A path's bytes as text for display; undecodable bytes show as U+FFFD.
QString displayText(const QByteArray &bytes);

// A path for a message: at most about max characters, its middle cut with
// an ellipsis, so that no name, however long, fills a box. A stream's URL
// is shown without its user name and password.
QString shownPath(const QByteArray &path, int max = 120);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// A list entry that names a stream: its bytes are an absolute http or https
// URL (icy and icyx addresses are stored as http).
bool isStreamUrl(const QByteArray &path);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

// The program's picture, a navy disc with a yellow quaver, at size x size
// pixels. The window icon, the installed PNG icons and (by hand, on the same
// 32-unit grid) data/icons/musicplayer.svg are all this picture.
QImage appIconImage(int size);

// The window icon: the picture at 32 x 32 and 16 x 16.
QIcon appIcon();

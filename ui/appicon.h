#pragma once

#include <QIcon>

// The program's icon: a 32 x 32 and a 16 x 16 picture in a few flat colours.
QIcon appIcon();

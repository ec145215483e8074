// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <vector>

// One player on the desktop, through its name on the session bus.
enum class InstanceRole {
    First,      // this start took the name: it plays, and takes the files of later starts
    HandedOver, // a running player took paths (or was raised); this start ends
    Alone,      // no bus, or the running player never answered: a player off the bus
};

// Takes the player's name on the session bus; when another player has it,
// hands paths to that one, waiting a while for one that is still starting.
InstanceRole claimInstance(const std::vector<QByteArray> &paths);

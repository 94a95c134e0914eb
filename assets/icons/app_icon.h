// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace zelvora {

// The game's icon with both of its drawn sizes, 16 and 32 pixels, so the window manager and
// the task bar each pick the one that fits instead of scaling one image.
QIcon appIcon();

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QPixmap>

namespace zelvora {

// The Exit button's picture: an open door under an exit sign.
constexpr int ExitIconSize = 18;

// The picture in colour, or its greyed twin for a disabled button.
QPixmap exitPixmap(bool greyed);
// Both pictures, the greyed one as the Disabled mode.
QIcon exitIcon();

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>

namespace zelvora {

// The Exit button's picture: an open door under an exit sign. Exit is never disabled; were it,
// QIcon would grey the picture by itself.
constexpr int ExitIconSize = 18;

QPixmap exitPixmap();

}  // namespace zelvora

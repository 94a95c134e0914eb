// SPDX-License-Identifier: MIT
#pragma once

namespace zelvora {

// The look of one number cell on the board.
enum class CellState { Fresh, PickedA, PickedB, Dimmed, Drawn };

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace zelvora {

// The window's fonts are "MS Sans Serif" at 11, 13, 16 and 19 pixels and the board's caption in
// "Arial Black" at 16; fontconfig supplies the nearest face, and the pixel size is what keeps
// the layout intact.
QFont sansFont(int pixels, QFont::Weight weight = QFont::Normal);
QFont boardCaptionFont();

}  // namespace zelvora

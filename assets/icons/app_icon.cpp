// SPDX-License-Identifier: MIT
#include "app_icon.h"

#include <QPixmap>

// The drawn images as compiled-in XPM data: read by Qt's own XPM reader with no image format
// or icon engine plugins to look for and load at start-up.
#include "zelvora-16.xpm"
#include "zelvora-32.xpm"

namespace zelvora {

QIcon appIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap(zelvora_16));
    icon.addPixmap(QPixmap(zelvora_32));
    return icon;
}

}  // namespace zelvora

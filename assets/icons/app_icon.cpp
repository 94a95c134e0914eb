#include "app_icon.h"

namespace zelvora {

QIcon appIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/zelvora/icons/zelvora-16.xpm"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/zelvora/icons/zelvora-32.xpm"), QSize(32, 32));
    return icon;
}

}  // namespace zelvora

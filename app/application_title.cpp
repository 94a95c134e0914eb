// SPDX-License-Identifier: MIT
#include "app/application_title.h"

#include <QFileInfo>

namespace zelvora {

QString applicationTitle(const QString& programPath)
{
    const QFileInfo info(programPath);
    QString name = info.completeBaseName();
    // A name that is all extension (".zelvora") keeps its name.
    if (name.isEmpty())
        name = info.fileName();
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

}  // namespace zelvora

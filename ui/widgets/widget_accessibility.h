// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleInterface>
#include <QString>

class QObject;

namespace zelvora {

// The accessible interfaces of this library's widget classes, made by one factory that Qt
// asks before its own. Each widget installs it when it is built; installing again does
// nothing, and nothing is made until someone asks for an interface.
class WidgetAccessibility {
public:
    static void install();
    static QAccessibleInterface* create(const QString& className, QObject* object);
};

}  // namespace zelvora

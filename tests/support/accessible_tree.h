// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

namespace zelvora {

// Walks every accessible object below root as a screen reader's bridge does, through child()
// and back up through parent() and indexOfChild(). A screen reader that follows the focus up to
// the window takes an object whose parent does not list it (index -1) for a dead one.
class AccessibleTree {
public:
    explicit AccessibleTree(QAccessibleInterface* root) { walk(root, "window"); }

    // One line for every object whose links do not agree, empty when all do.
    const std::vector<std::string>& faults() const { return faults_; }
    // Every object reached, root first, in the order of the walk.
    const std::vector<QAccessibleInterface*>& objects() const { return objects_; }

    bool contains(const QAccessibleInterface* iface) const
    {
        for (const QAccessibleInterface* each : objects_)
            if (each == iface)
                return true;
        return false;
    }

    static std::string describe(QAccessibleInterface* iface)
    {
        if (iface == nullptr)
            return "(null)";
        QString what = QString::number(iface->role(), 16);
        if (QObject* object = iface->object()) {
            what += QLatin1Char(' ') + QString::fromLatin1(object->metaObject()->className());
            if (!object->objectName().isEmpty())
                what += QLatin1Char(' ') + object->objectName();
        }
        what += QStringLiteral(" \"") + iface->text(QAccessible::Name) + QLatin1Char('"');
        return what.toStdString();
    }

private:
    void walk(QAccessibleInterface* iface, const std::string& path)
    {
        objects_.push_back(iface);
        if (objects_.size() > 100000) {
            faults_.push_back(path + ": the tree does not end");
            return;
        }
        const int count = iface->childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* child = iface->child(i);
            const std::string where = path + " > " + std::to_string(i);
            if (child == nullptr || !child->isValid()) {
                faults_.push_back(where + ": no valid child");
                continue;
            }
            const std::string named = where + " " + describe(child);
            if (child->parent() != iface)
                faults_.push_back(named + ": its parent is " + describe(child->parent()));
            const int index = iface->indexOfChild(child);
            if (index != i)
                faults_.push_back(named + ": index in parent " + std::to_string(index));
            walk(child, named);
        }
    }

    std::vector<std::string> faults_;
    std::vector<QAccessibleInterface*> objects_;
};

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

namespace zelvora {

class Announcer;

// The announcer as assistive technology sees it: a status bar named by the status it holds, so
// a screen reader's "read the status bar" says it.
class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* announcer);

    QString text(QAccessible::Text t) const override;
};

}  // namespace zelvora

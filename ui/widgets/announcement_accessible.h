// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

namespace zelvora {

class Announcement;

// A notification whose name is the text to be spoken.
class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(Announcement* note);

    QString text(QAccessible::Text t) const override;
};

}  // namespace zelvora

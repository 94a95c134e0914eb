// SPDX-License-Identifier: MIT
#include "ui/widgets/announcer.h"

#include <QAccessible>

#include "ui/widgets/announcement.h"
#include "ui/widgets/widget_accessibility.h"

namespace zelvora {

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    WidgetAccessibility::install();
    setObjectName(QStringLiteral("Announcer"));
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    for (Announcement*& note : notes_) {
        note = new Announcement(this);
        note->setGeometry(0, 0, 0, 0);
    }
}

void Announcer::announce(const QString& text)
{
    if (text.isEmpty())
        return;
    last_ = (last_ + 1) % notes_.size();
    Announcement* note = notes_[last_];
    note->setText(text);
    // Showing again is what a screen reader listens for; the note never really hides, so
    // nothing is laid out or painted.
    QAccessibleEvent shown(note, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit announced(text);
}

}  // namespace zelvora

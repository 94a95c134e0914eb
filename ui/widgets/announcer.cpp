// SPDX-License-Identifier: MIT
#include "ui/widgets/announcer.h"

#include <QAccessible>

#include "ui/widgets/announcement.h"
#include "ui/widgets/widget_accessibility.h"

namespace zelvora {

Announcer::Announcer(QWidget* parent) : QWidget(parent), note_(new Announcement(this))
{
    WidgetAccessibility::install();
    setObjectName(QStringLiteral("Announcer"));
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    note_->setGeometry(0, 0, 0, 0);
}

void Announcer::announce(const QString& text)
{
    if (text.isEmpty())
        return;
    note_->setText(text);
    // Showing again is what a screen reader listens for; the note never really hides, so
    // nothing is laid out or painted.
    QAccessibleEvent shown(note_, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit announced(text);
}

QString Announcer::lastText() const
{
    return note_->text();
}

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#include "ui/widgets/announcement.h"

namespace zelvora {

// Sets up a note that lets mouse events through and takes no focus by Tab or click.
Announcement::Announcement(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Announcement"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

}  // namespace zelvora

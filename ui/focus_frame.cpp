// SPDX-License-Identifier: MIT
#include "ui/focus_frame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace zelvora {

bool FocusFrame::shows(const QStyleOption& option)
{
    // Both flags are needed: focus gained by a click alone shows no frame.
    return (option.state & QStyle::State_HasFocus)
        && (option.state & QStyle::State_KeyboardFocusChange);
}

void FocusFrame::draw(QPainter* painter, const QStyleOption& option, const QRect& around)
{
    // At 4 pixels or less the opposite bars would meet and leave no middle.
    if (!shows(option) || around.width() <= 2 * Width || around.height() <= 2 * Width)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.palette.color(QPalette::WindowText));
    const QRect r = around;
    painter->drawRect(r.left(), r.top(), r.width(), Width);
    // QRect::bottom() is top + height - 1, hence the + 1: top 0 and height 20 fill rows 18 and 19.
    painter->drawRect(r.left(), r.bottom() - Width + 1, r.width(), Width);
    // The side bars stop short of the corners, so no pixel is painted twice.
    painter->drawRect(r.left(), r.top() + Width, Width, r.height() - 2 * Width);
    painter->drawRect(r.right() - Width + 1, r.top() + Width, Width, r.height() - 2 * Width);
    painter->restore();
}

}  // namespace zelvora

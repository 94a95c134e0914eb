// SPDX-License-Identifier: MIT
#include "ui/application_style.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QStyleOption>
#include <QWidget>

#include "ui/focus_frame.h"

namespace zelvora {

namespace {

// A double chevron on a clear 16 x 16 ground, drawn at the given scale for sharp edges on
// high-density screens: "»" for a horizontal bar ("«" right to left), its downward twin for a
// vertical one.
QPixmap drawOverflowArrows(bool horizontal, bool rightToLeft, const QColor& colour, int scale)
{
    constexpr int Size = 16;
    QImage image(Size * scale, Size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const int offset : {4, 9}) {
        QPolygon arrow;
        if (horizontal)
            arrow << QPoint(offset, 4) << QPoint(offset + 4, 8) << QPoint(offset, 12);
        else
            arrow << QPoint(4, offset) << QPoint(8, offset + 4) << QPoint(12, offset);
        p.drawPolygon(arrow);
    }
    p.end();
    if (horizontal && rightToLeft)
        image = image.mirrored(true, false);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

}  // namespace

QIcon ApplicationStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    const QPalette palette =
        option ? option->palette : (widget ? widget->palette() : QApplication::palette());
    const Qt::LayoutDirection direction = option
        ? option->direction
        : (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection());
    const bool horizontal = icon == SP_ToolBarHorizontalExtensionButton;
    const bool rightToLeft = direction == Qt::RightToLeft;
    QIcon arrows;
    for (const int scale : {1, 2}) {
        arrows.addPixmap(drawOverflowArrows(
            horizontal, rightToLeft, palette.color(QPalette::Active, QPalette::ButtonText), scale));
        arrows.addPixmap(drawOverflowArrows(horizontal, rightToLeft,
                                            palette.color(QPalette::Disabled, QPalette::ButtonText),
                                            scale),
                         QIcon::Disabled);
    }
    return arrows;
}

void ApplicationStyle::drawControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const
{
    if (element == CE_PushButton && option != nullptr && FocusFrame::shows(*option)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        // Inside the button's bevel, round its caption.
        FocusFrame::draw(painter, *option, option->rect.adjusted(3, 3, -3, -3));
        return;
    }
    // The bar holds the keyboard focus only while it is worked from the keyboard; an item
    // under the resting pointer is selected too, and stays unlit.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item != nullptr && (item->state & State_Selected)
        && (item->state & State_Enabled) && widget != nullptr && widget->hasFocus()) {
        QStyleOptionMenuItem lit(*item);
        lit.state |= State_Sunken;
        QProxyStyle::drawControl(element, &lit, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ApplicationStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    application->installEventFilter(this);
}

void ApplicationStyle::unpolish(QApplication* application)
{
    application->removeEventFilter(this);
    QProxyStyle::unpolish(application);
}

bool ApplicationStyle::eventFilter(QObject* watched, QEvent* event)
{
    // Qt shows the keyboard's focus only after Tab; a player who came in by F6, the arrows
    // and Alt+P works the window from the keyboard as much.
    const bool key = event->type() == QEvent::KeyPress;
    if (!key && event->type() != QEvent::MouseButtonPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr)
        return false;
    QWidget* window = widget->window();
    if (window->testAttribute(Qt::WA_KeyboardFocusChange) != key) {
        window->setAttribute(Qt::WA_KeyboardFocusChange, key);
        if (QWidget* focus = window->focusWidget())
            focus->update();
    }
    return false;
}

}  // namespace zelvora

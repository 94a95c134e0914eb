#include "ui/application_style.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QWidget>

namespace zelvora {

namespace {

// A double chevron, "»" or its downward twin, in the given colour on a clear 16 x 16 ground.
QPixmap drawOverflowArrows(bool horizontal, const QColor& colour) {
    constexpr int Size = 16;
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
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
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon ApplicationStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        const QPalette palette = widget ? widget->palette() : standardPalette();
        QIcon arrows;
        arrows.addPixmap(drawOverflowArrows(icon == SP_ToolBarHorizontalExtensionButton,
                                            palette.color(QPalette::Active, QPalette::ButtonText)));
        arrows.addPixmap(drawOverflowArrows(icon == SP_ToolBarHorizontalExtensionButton,
                                            palette.color(QPalette::Disabled, QPalette::ButtonText)),
                         QIcon::Disabled);
        return arrows;
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace zelvora

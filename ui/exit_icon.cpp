// SPDX-License-Identifier: MIT
#include "ui/exit_icon.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace zelvora {

QPixmap exitPixmap()
{
    QImage image(ExitIconSize, ExitIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The exit sign: a green plate with a white line of "lettering".
    p.fillRect(QRect(4, 0, 10, 5), QColor(0, 150, 0));
    p.setPen(QColor(0, 90, 0));
    p.drawRect(QRect(4, 0, 9, 4));
    p.setPen(Qt::white);
    for (int x = 6; x <= 11; x += 2)
        p.drawLine(x, 2, x, 2);

    // The door frame with the dark opening behind the door.
    p.fillRect(QRect(4, 6, 9, 11), QColor(40, 40, 40));
    p.setPen(QColor(96, 56, 16));
    p.drawRect(QRect(3, 6, 10, 11));

    // The door leaf, swung open on its right-hand hinge.
    const QPolygon leaf({QPoint(13, 6), QPoint(17, 8), QPoint(17, 17), QPoint(13, 16)});
    p.setBrush(QColor(196, 128, 48));
    p.setPen(QColor(96, 56, 16));
    p.drawPolygon(leaf);
    p.setPen(QColor(255, 224, 0));
    p.drawPoint(16, 12);

    // The floor.
    p.setPen(QColor(128, 128, 128));
    p.drawLine(1, 17, 12, 17);
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace zelvora

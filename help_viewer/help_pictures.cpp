// SPDX-License-Identifier: MIT
#include "help_viewer/help_pictures.h"

#include <QPainter>
#include <QTextFormat>

#include <utility>

namespace zelvora {

// Sizes and paints a document's pictures, asking the loader by name at layout and again at each
// painting, so the loader should answer repeated calls cheaply.
HelpPictures::HelpPictures(Loader load, QObject* parent) : QObject(parent), load_(std::move(load))
{}

QSizeF HelpPictures::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    const QSizeF natural = load_(image.name()).size();
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    // A width or height alone keeps the picture's proportions, as in a web page.
    if (hasWidth && hasHeight)
        return {image.width(), image.height()};
    // A 400 by 200 picture given width 100 becomes 100 by 50. A null image has size 0 by 0, so the
    // check avoids dividing by zero and the height becomes 0.
    if (hasWidth)
        return {image.width(),
                natural.width() > 0 ? image.width() * natural.height() / natural.width() : 0};
    if (hasHeight)
        return {natural.height() > 0 ? image.height() * natural.width() / natural.height() : 0,
                image.height()};
    return natural;
}

void HelpPictures::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                              const QTextFormat& format)
{
    const QImage picture = load_(format.toImageFormat().name());
    // A null image with both sizes given still keeps its space in the layout, left blank here.
    if (!picture.isNull())
        painter->drawImage(rect, picture);
}

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#pragma once

// Helpers for reading what a widget really painted.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QPalette>
#include <QRect>
#include <QWidget>

namespace zelvora::test {

// Distinct 3D colours, so every line can be told apart from the others and from any fill.
inline const QColor LightColor{250, 250, 240};
inline const QColor MidlightColor{210, 220, 230};
inline const QColor DarkColor{100, 90, 80};
inline const QColor ShadowColor{20, 30, 40};

inline QPalette probePalette()
{
    QPalette pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Light, LightColor);
        pal.setColor(group, QPalette::Midlight, MidlightColor);
        pal.setColor(group, QPalette::Dark, DarkColor);
        pal.setColor(group, QPalette::Shadow, ShadowColor);
    }
    return pal;
}

// Without anti-aliasing every text pixel is exactly the pen colour.
inline QFont crispFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

inline QImage render(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb rgb(const QColor& color)
{
    return color.rgb() | 0xff000000u;
}

inline bool is(const QImage& image, int x, int y, const QColor& color)
{
    return image.pixel(x, y) == rgb(color);
}

inline int countColor(const QImage& image, const QColor& color, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += is(image, x, y, color) ? 1 : 0;
    return n;
}

// Bounding box of the pixels of one colour inside area (null when there are none).
inline QRect boundsOf(const QImage& image, const QColor& color, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (is(image, x, y, color))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// The colours inside area other than background, with how many pixels each covers.
inline QMap<QRgb, int> inkColours(const QImage& image, const QColor& background, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    QMap<QRgb, int> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!is(image, x, y, background))
                ++found[image.pixel(x, y)];
    return found;
}

// Twice the centre, to compare centres without rounding.
inline int doubleCentreX(const QRect& r)
{
    return r.left() + r.right();
}
inline int doubleCentreY(const QRect& r)
{
    return r.top() + r.bottom();
}

}  // namespace zelvora::test

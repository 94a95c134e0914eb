// SPDX-License-Identifier: MIT
#include "ui/design_fonts.h"

#include <QString>
#include <QStringList>

namespace zelvora {

namespace {

QFont pixelFont(const QString& family, int pixels, QFont::Weight weight)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight);
    return font;
}

}  // namespace

QFont sansFont(int pixels, QFont::Weight weight)
{
    const QString named = QStringLiteral("MS Sans Serif");
    QFont font = pixelFont(named, pixels, weight);
    // Without the named face, prefer a face of about its width over the wide default sans, so
    // every caption fits its fixed-size control.
    font.setFamilies({named, QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    return font;
}

QFont boardCaptionFont()
{
    return pixelFont(QStringLiteral("Arial Black"), 16, QFont::Black);
}

}  // namespace zelvora

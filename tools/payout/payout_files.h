// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <ostream>
#include <string>
#include <variant>

#include "tools/payout/draw_figures.h"

namespace zelvora {

// Writes Payout.hlp and its picture, both or neither: a failed count or a failed write removes
// both files, so no document ever states figures that were not checked. Needs a
// QGuiApplication for the picture's fonts.
class PayoutFiles {
public:
    // The picture's bare file name is taken from picturePath. Problems go to errors.
    static bool write(const std::variant<DrawFigures, std::string>& made,
                      const QString& documentPath, const QString& picturePath,
                      std::ostream& errors);
};

}  // namespace zelvora

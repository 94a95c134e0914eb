// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace zelvora {

// What the help viewer agrees to lay out. Qt's rich text takes time that grows steeply with
// the nesting of elements and, for tables, doubles with each level; its stack runs out on
// deep enough markup; and past about 33 million pixels its layout overflows and never ends.
// So a document is measured against fixed limits before Qt lays it out: its markup by a scan
// of our own, then the lengths Qt parsed from it (nothing is laid out for that). The limits
// keep the slowest document within them to about a second; ours stay far inside all of them.
class DocumentLimits {
public:
    static constexpr qsizetype MaxCharacters = 256 * 1024;
    static constexpr int MaxElements = 10000;
    // Elements inside elements, and tables inside tables.
    static constexpr int MaxDepth = 32;
    static constexpr int MaxTableDepth = 2;
    // Table cells in the whole document, each counted as wide and tall as it spans, and
    // again as the full grids Qt makes of the tables (rows times the widest row).
    static constexpr int MaxCells = 2000;
    // Any one width, height, margin, padding, border or spacing, in pixels or percent.
    static constexpr double MaxLength = 2000;
    static constexpr double MaxFontPixels = 200;
    // A generous bound on the height or width the whole layout could reach: every length as
    // often as it is used, and every character on a line of its own.
    static constexpr double MaxExtent = 16e6;

    // Why the HTML document text may not be shown, as a phrase ("it has more than ..."), or
    // nothing when it may.
    static std::optional<QString> refusal(const QString& text);
};

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <vector>

class QTextDocument;

namespace zelvora {

// The help page as a screen reader reads it: the document's text, with what a listener needs
// and the text alone does not say. A picture reads as its alt text. A link is followed by
// " link". A table cell reads with its headings, which only the page's markup tells (th
// cells): the heading to its left, or else the row's first cell (a bare number with its
// column's heading, "Hits 4"), then the heading above it. In a table whose corner reads
// "Rows \ Columns" the headings take those nouns: "6 marked, 4 hits, 4", and an empty cell
// reads "nothing". Commas, not colons, which speech engines read aloud. Every other character
// is the document's, one for one, so the reading maps to document positions and back.
class ReadingText {
public:
    ReadingText() = default;
    // markup is the page's source, for the alt texts and header cells; without it pictures
    // read as "picture" and cells without headings.
    ReadingText(const QTextDocument& document, const QString& markup);

    const QString& text() const { return text_; }
    int size() const { return static_cast<int>(text_.size()); }
    // The reading offset of a document position: added words before a cell belong to it, the
    // " link" after a link to the link; positions past the end map to the end.
    int toReading(int position) const;
    // The document position an offset of the reading stands for: an added word stands for the
    // cell or link it belongs to, a picture's alt text for the picture.
    int toDocument(int offset) const;

private:
    // A run of the reading: copied from the document one for one, or standing for length
    // document characters (0 for added words, 1 for a picture).
    enum class Kind { Copied, Replaced, Leading, Trailing };
    struct Piece {
        int position;
        int length;
        int offset;
        int size;
        Kind kind;
    };
    void append(int position, int length, const QString& reading, Kind kind);

    QString text_;
    std::vector<Piece> pieces_;
    int characters_ = 0;
};

}  // namespace zelvora

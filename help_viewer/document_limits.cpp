// SPDX-License-Identifier: MIT
#include "help_viewer/document_limits.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvora {

namespace {

// Reads markup the way Qt's HTML parser does, so that its depth is the depth Qt will build:
// every "<" not starting a comment, declaration or end tag opens an element; img, hr, br and
// meta, empty names and tags holding a "/" have no children; an unmatched end tag is ignored;
// p and li do not nest in themselves; a cell belongs to the nearest row and a row to the
// nearest table, which Qt makes up when there is none.
class MarkupScan {
public:
    explicit MarkupScan(const QString& text) : text_(text) {}

    // Each pass steps over one character, and a "<" hands over to tag() with at_ just behind it.
    // The scan ends at the first problem, so later markup is not read once the answer is known.
    std::optional<QString> problem()
    {
        while (at_ < text_.size() && !problem_) {
            if (text_[at_++] == QLatin1Char('<'))
                tag();
        }
        return problem_;
    }

private:
    // One entry of the stack of open elements. tables counts the tables among this entry and those
    // below it, so push() can check table nesting from the parent's entry alone.
    struct Open {
        QString name;
        int tables;
        // For a table, its index in shapes_.
        int shape = -1;
    };
    // Qt lays a table out as a full grid: as many rows as it has, each as wide as its widest
    // row, where a cell spanning rows widens the rows below it too. A few wide cells over many
    // narrow rows make a grid far larger than the cells counted one by one.
    struct TableShape {
        // rows counts the rows begun, widest is the widest finished row, row is the width so far
        // of the current one, and spanning is the total width of cells with a rowspan above 1.
        qint64 rows = 0;
        qint64 widest = 0;
        qint64 row = 0;
        qint64 spanning = 0;
        // Errs on the large side: spanning is never reduced when a span ends. A first row holding
        // one cell of colspan 100 and rowspan 2 gives 1 * (100 + 100) = 200; 499 narrow rows below
        // it bring that to 500 * 200 = 100,000.
        qint64 grid() const { return rows * (std::max(widest, row) + spanning); }
    };

    bool startsWith(QLatin1String prefix) const
    {
        // At the end of the text mid() gives an empty view, so callers need no bounds check of
        // their own.
        return QStringView(text_).mid(at_).startsWith(prefix);
    }
    void skipSpace()
    {
        while (at_ < text_.size() && text_[at_].isSpace())
            ++at_;
    }
    void skipPast(QChar c)
    {
        // Without a closing c the rest of the text is swallowed, which ends the scan.
        const qsizetype end = text_.indexOf(c, at_);
        at_ = end < 0 ? text_.size() : end + 1;
    }
    // A name or value as Qt reads it: quoted, or up to a blank, "<", ">", "=" or "/>".
    QString word()
    {
        if (at_ < text_.size()
            && (text_[at_] == QLatin1Char('"') || text_[at_] == QLatin1Char('\''))) {
            const QChar quote = text_[at_++];
            const qsizetype end = text_.indexOf(quote, at_);
            // A quote that is never closed takes everything up to the end of the text as the
            // value.
            const QString result = text_.mid(at_, end < 0 ? -1 : end - at_);
            at_ = end < 0 ? text_.size() : end + 1;
            return result;
        }
        // The result is empty, and at_ does not move, when the scan already stands on a stopping
        // character; loops that call this must handle that. A "/" inside a word stays in it, so
        // "a/b" is one word while "br/>" gives "br".
        const qsizetype start = at_;
        while (at_ < text_.size()) {
            const QChar c = text_[at_];
            if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('=')
                || c.isSpace()
                || (c == QLatin1Char('/') && at_ + 1 < text_.size()
                    && text_[at_ + 1] == QLatin1Char('>')))
                break;
            ++at_;
        }
        return text_.mid(start, at_ - start);
    }

    void tag()
    {
        skipSpace();
        if (startsWith(QLatin1String("!--"))) {
            // The search starts behind the opening dashes, so "<!-->" does not close itself.
            // Comments are tested before other declarations because they may contain a ">" that
            // does not end them.
            const qsizetype end = text_.indexOf(QLatin1String("-->"), at_ + 3);
            at_ = end < 0 ? text_.size() : end + 3;
            return;
        }
        if (startsWith(QLatin1String("!"))) {
            skipPast(QLatin1Char('>'));
            return;
        }
        if (startsWith(QLatin1String("/"))) {
            ++at_;
            // No blanks are skipped here, so "</ p>" yields an empty name. Elements with empty
            // names are never put on the stack, so such a tag closes nothing.
            const QString name = word().toLower().trimmed();
            skipPast(QLatin1Char('>'));
            close(name);
            return;
        }
        const QString name = word().toLower();
        if (name.contains(QLatin1Char('&'))) {
            // Qt would decode it into a name of its choosing; none of ours does this.
            problem_ = QStringLiteral("it spells an element's name with a character reference");
            return;
        }
        int colspan = 1, rowspan = 1;
        if (at_ < text_.size() && text_[at_].isSpace())
            attributes(colspan, rowspan);
        if (problem_)
            return;
        bool leaf = false;
        // Runs to the end of the tag from wherever attributes() stopped. The character test must
        // come first: with leaf on the left, a true leaf would skip the increment and the loop
        // would never end.
        while (at_ < text_.size() && text_[at_] != QLatin1Char('>'))
            leaf = text_[at_++] == QLatin1Char('/') || leaf;
        // In a tag without ">" this leaves at_ one past the size of the text, so the main loop has
        // to test with "<" and not for equality.
        ++at_;
        if (++elements_ > DocumentLimits::MaxElements) {
            problem_ =
                QStringLiteral("it has more than %1 elements").arg(DocumentLimits::MaxElements);
            return;
        }
        // Must run before the cell is counted: for a cell outside any row, open() creates the
        // table and row that nearestTable() then finds.
        open(name,
             leaf || name.isEmpty() || name == QLatin1String("img") || name == QLatin1String("hr")
                 || name == QLatin1String("br") || name == QLatin1String("meta"));
        if (name == QLatin1String("td") || name == QLatin1String("th")) {
            // One more than the limit is enough to exceed it, so larger spans are cut to that and
            // the sums stay small. A cell with colspan 3 and rowspan 4 adds 12; the cast makes the
            // product 64 bits wide.
            cells_ += std::min(colspan, DocumentLimits::MaxCells + 1)
                * static_cast<qint64>(std::min(rowspan, DocumentLimits::MaxCells + 1));
            if (TableShape* table = nearestTable()) {
                const qint64 width = std::min(colspan, DocumentLimits::MaxCells + 1);
                // A cell of colspan 3 and rowspan 2 adds 3 to the row and 3 to spanning, so in a
                // table's first row it makes the grid 1 * (3 + 3) = 6.
                reshape(*table, [&] {
                    table->row += width;
                    if (rowspan > 1)
                        table->spanning += width;
                });
            }
            if (cells_ > DocumentLimits::MaxCells)
                problem_ =
                    QStringLiteral("it has more than %1 table cells").arg(DocumentLimits::MaxCells);
        }
    }

    // The pointer goes into shapes_, so it is good only until push() adds another table. A table
    // on the stack always has a shape, because push() creates both together.
    TableShape* nearestTable()
    {
        const qsizetype at = nearest(QStringLiteral("table"));
        return at < 0
            ? nullptr
            : &shapes_[static_cast<std::size_t>(open_[static_cast<std::size_t>(at)].shape)];
    }
    // Changes the shape of table and keeps the sum of all grids up to date.
    template<typename Change>
    void reshape(TableShape& table, Change change)
    {
        // Only the difference is added, so tables need not be summed again. Going from 2 to 3 rows
        // of width 3 takes the grid from 6 to 9 and adds 3. An earlier problem is kept.
        const qint64 before = table.grid();
        change();
        grid_ += table.grid() - before;
        if (grid_ > DocumentLimits::MaxCells && !problem_)
            problem_ =
                QStringLiteral("it has more than %1 table cells").arg(DocumentLimits::MaxCells);
    }

    // Leaves colspan and rowspan as they were when the tag does not set them; if one is given
    // twice, the later value wins. On return the scan may still be inside the tag, and tag() skips
    // the rest.
    void attributes(int& colspan, int& rowspan)
    {
        while (at_ < text_.size()) {
            skipSpace();
            if (startsWith(QLatin1String(">")) || startsWith(QLatin1String("/")))
                return;
            const QString key = word().toLower();
            // An empty key means word() may not have moved, as on a stray "=" or at the end of the
            // text. Going on would loop for ever.
            if (key.isEmpty())
                return;
            skipSpace();
            QString value;
            if (startsWith(QLatin1String("="))) {
                ++at_;
                skipSpace();
                value = word();
            }
            const bool isSpan = key == QLatin1String("colspan") || key == QLatin1String("rowspan");
            if (key.contains(QLatin1Char('&')) || (isSpan && value.contains(QLatin1Char('&')))) {
                // Qt decodes references in names and values alike: a span spelled
                // "&#57;&#57;&#57;" would be counted here as 1 cell and laid out as 999.
                problem_ = QStringLiteral(
                    "it spells an attribute's name or a table span with a character reference");
                return;
            }
            bool ok = false;
            const int number = value.trimmed().toInt(&ok);
            // Text that is not a whole number, or does not fit an int, counts as 1, as do 0 and
            // negative numbers.
            const int span = ok ? std::max(number, 1) : 1;
            if (key == QLatin1String("colspan"))
                colspan = span;
            else if (key == QLatin1String("rowspan"))
                rowspan = span;
        }
    }

    // Index of the nearest open element named name, -1 when there is none.
    qsizetype nearest(const QString& name) const
    {
        // The index is signed so that counting down can pass 0 and end the loop.
        for (auto i = static_cast<qsizetype>(open_.size()) - 1; i >= 0; --i) {
            if (open_[static_cast<std::size_t>(i)].name == name)
                return i;
        }
        return -1;
    }
    // Keeps the outermost size entries and closes the others; size must not exceed the present
    // depth.
    void popTo(qsizetype size) { open_.resize(static_cast<std::size_t>(size)); }
    void push(const QString& name)
    {
        const int tables =
            (open_.empty() ? 0 : open_.back().tables) + (name == QLatin1String("table") ? 1 : 0);
        int shape = -1;
        if (name == QLatin1String("table")) {
            shape = static_cast<int>(shapes_.size());
            shapes_.emplace_back();
        } else if (name == QLatin1String("tr")) {
            if (TableShape* table = nearestTable()) {
                // A new row ends the one before it, whose width has to go into widest before row
                // is cleared. After rows of 2 and 5 cells, the third row starts with widest 5, row
                // 0 and rows 3.
                reshape(*table, [&] {
                    table->widest = std::max(table->widest, table->row);
                    table->row = 0;
                    ++table->rows;
                });
            }
        }
        open_.push_back({name, tables, shape});
        if (open_.size() > static_cast<std::size_t>(DocumentLimits::MaxDepth))
            problem_ = QStringLiteral("its elements are nested more than %1 deep")
                           .arg(DocumentLimits::MaxDepth);
        else if (tables > DocumentLimits::MaxTableDepth)
            problem_ = QStringLiteral("its tables are nested more than %1 deep")
                           .arg(DocumentLimits::MaxTableDepth);
    }

    // Closes or makes up whatever the new element requires, then pushes it unless it is a leaf. A
    // "td" on an empty stack gives table, tr, td, a depth of 3. A row on the stack thus always has
    // a table below it.
    void open(const QString& name, bool leaf)
    {
        if (name == QLatin1String("td") || name == QLatin1String("th")) {
            if (const qsizetype row = nearest(QStringLiteral("tr")); row >= 0) {
                // Keeps the row itself but closes the previous cell with all that was left open in
                // it: table, tr, td, b becomes table, tr.
                popTo(row + 1);
            } else {
                push(QStringLiteral("table"));
                push(QStringLiteral("tr"));
            }
        } else if (name == QLatin1String("tr")) {
            if (const qsizetype table = nearest(QStringLiteral("table")); table >= 0)
                popTo(table + 1);
            else
                push(QStringLiteral("table"));
        } else if ((name == QLatin1String("p") || name == QLatin1String("li")) && !open_.empty()
                   && open_.back().name == name) {
            // Only a direct parent of the same name is closed, so a p inside a b inside a p does
            // nest.
            popTo(static_cast<qsizetype>(open_.size()) - 1);
        }
        if (!leaf)
            push(name);
    }

    void close(const QString& name)
    {
        // Also closes any elements still open inside the named one.
        const qsizetype at = nearest(name);
        if (at >= 0)
            popTo(at);
    }

    // Held by reference, so the text must outlive the scan.
    const QString& text_;
    qsizetype at_ = 0;
    std::vector<Open> open_;
    int elements_ = 0;
    qint64 cells_ = 0;
    // Shapes of closed tables stay, since their cells remain in grid_ and removing one would shift
    // the indices held in open_.
    std::vector<TableShape> shapes_;
    // The cells of every table's full grid.
    qint64 grid_ = 0;
    std::optional<QString> problem_;
};

// The lengths Qt parsed into formats, in pixels (percentages as they are), as a sum and as
// the largest one.
struct Lengths {
    double sum = 0;
    double largest = 0;
    void add(double value)
    {
        // A NaN would fail every comparison and slip past the limits, so it and infinity become a
        // huge finite number. Negative lengths count by their size.
        value = std::isfinite(value) ? std::abs(value) : 1e300;
        sum += value;
        largest = std::max(largest, value);
    }
};

// lengthsOf() reads these and the two indents, so a length property missing from this list goes
// unmeasured.
constexpr int LengthProperties[] = {
    QTextFormat::BlockTopMargin,
    QTextFormat::BlockBottomMargin,
    QTextFormat::BlockLeftMargin,
    QTextFormat::BlockRightMargin,
    QTextFormat::TextIndent,
    QTextFormat::LineHeight,
    QTextFormat::FontLetterSpacing,
    QTextFormat::FontWordSpacing,
    QTextFormat::FrameBorder,
    QTextFormat::FrameMargin,
    QTextFormat::FramePadding,
    QTextFormat::FrameTopMargin,
    QTextFormat::FrameBottomMargin,
    QTextFormat::FrameLeftMargin,
    QTextFormat::FrameRightMargin,
    QTextFormat::TableCellSpacing,
    QTextFormat::TableCellPadding,
    QTextFormat::TableCellTopPadding,
    QTextFormat::TableCellBottomPadding,
    QTextFormat::TableCellLeftPadding,
    QTextFormat::TableCellRightPadding,
    QTextFormat::TableCellTopBorder,
    QTextFormat::TableCellBottomBorder,
    QTextFormat::TableCellLeftBorder,
    QTextFormat::TableCellRightBorder,
    QTextFormat::ImageWidth,
    QTextFormat::ImageHeight,
    QTextFormat::FrameWidth,
    QTextFormat::FrameHeight,
    QTextFormat::BlockTrailingHorizontalRulerWidth,
    QTextFormat::TableColumnWidthConstraints,
};

// A property may hold a QTextLength, a list such as a table's column widths, or a plain number.
// Lists are taken item by item; a value that is no number adds 0.
void addLength(Lengths& lengths, const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QTextLength>()) {
        lengths.add(value.value<QTextLength>().rawValue());
    } else if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& item : value.toList())
            addLength(lengths, item);
    } else {
        lengths.add(value.toDouble());
    }
}

Lengths lengthsOf(const QTextFormat& format, double indentWidth)
{
    Lengths lengths;
    for (const int property : LengthProperties) {
        if (format.hasProperty(property))
            addLength(lengths, format.property(property));
    }
    // Indents are counted in steps of the document's indent width.
    for (const int property : {int(QTextFormat::BlockIndent), int(QTextFormat::ListIndent)}) {
        // An indent of 3 with a step of 40 counts as 120.
        if (format.hasProperty(property))
            lengths.add(format.property(property).toDouble() * indentWidth);
    }
    return lengths;
}

double fontPixels(const QTextCharFormat& format, const QFont& fallback)
{
    // The fallback supplies what the format leaves unset. A font sized in points has no pixel size
    // and is converted at 96 dots per inch, so 12 points are 16 pixels.
    const QFont font = format.font().resolve(fallback);
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return std::isfinite(pixels) ? std::abs(pixels) : 1e300;
}

// The most a character in format can add to the layout's extent: a line of its own.
double characterExtent(const QTextCharFormat& format, const QFont& fallback)
{
    const double font = fontPixels(format, fallback);
    // Percentage spacing is relative to the normal 100. At 150 percent a 20 pixel font gets 10
    // more, making 20 * 1.5 + 10 = 40; tighter spacing is added by its size as well.
    double spacing = format.fontLetterSpacing();
    if (format.fontLetterSpacingType() == QFont::PercentageSpacing)
        spacing = (spacing - 100) / 100 * font;
    return font * 1.5 + std::abs(spacing);
}

// Parsed for its lengths only: every resource it asks for is empty, none is read.
class ParsedOnly : public QTextDocument {
protected:
    QVariant loadResource(int type, const QUrl&) override
    {
        return type == QTextDocument::ImageResource ? QVariant(QImage()) : QVariant(QString());
    }
};

// Adds widths and heights alike into one deliberately generous figure instead of doing a layout.
// The sum builds up in extent_, so an object is good for one call of problem().
class LayoutEstimate {
public:
    explicit LayoutEstimate(const QTextDocument& document) : document_(document) {}

    std::optional<QString> problem()
    {
        // Looks at each format once, however much text uses it, to catch a single excessive value;
        // the walks below then count by use.
        for (const QTextFormat& format : document_.allFormats()) {
            const Lengths lengths = lengthsOf(format, document_.indentWidth());
            if (lengths.largest > DocumentLimits::MaxLength)
                return QStringLiteral("it sets a length of more than %1 pixels")
                    .arg(DocumentLimits::MaxLength);
            if (format.isCharFormat()
                && fontPixels(format.toCharFormat(), document_.defaultFont())
                    > DocumentLimits::MaxFontPixels)
                return QStringLiteral("it sets a font larger than %1 pixels")
                    .arg(DocumentLimits::MaxFontPixels);
        }
        // This walk covers the text inside table cells too, so addFrame() adds only what frames,
        // tables and cells bring themselves.
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
            addBlock(block);
        addFrame(document_.rootFrame());
        if (extent_ > DocumentLimits::MaxExtent)
            return QStringLiteral("it could be laid out larger than %1 pixels")
                .arg(DocumentLimits::MaxExtent, 0, 'f', 0);
        return std::nullopt;
    }

private:
    void addBlock(const QTextBlock& block)
    {
        const QFont& font = document_.defaultFont();
        // An empty block still takes up a line, hence one character's extent for the block itself.
        extent_ += lengthsOf(block.blockFormat(), document_.indentWidth()).sum
            + characterExtent(block.charFormat(), font);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Ten characters of extent 24 add 240. An image is a character here, and its width and
            // height come in through lengthsOf().
            extent_ += fragment.length() * characterExtent(format, font)
                + lengthsOf(format, document_.indentWidth()).sum;
        }
    }

    void addFrame(const QTextFrame* frame)
    {
        extent_ += lengthsOf(frame->frameFormat(), document_.indentWidth()).sum;
        if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
            const QTextTableFormat format = table->format();
            // Taken as doubles so that the products below cannot overflow an int.
            const double rows = table->rows(), columns = table->columns();
            // Each direction has one more gap than it has rows or columns, hence the 2. With 2
            // rows, 3 columns, spacing 2, border 1 and padding 4 this is 7 * 4 + 6 * 2 * 4 = 76.
            extent_ += (rows + columns + 2) * (format.cellSpacing() + 2 * format.border())
                + rows * columns * 2 * std::max(format.cellPadding(), 0.0);
            // Visits each grid position, so a spanning cell counts once for every position it
            // covers. MarkupScan has limited the grid beforehand, which keeps this loop short.
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column)
                    extent_ +=
                        lengthsOf(table->cellAt(row, column).format(), document_.indentWidth()).sum;
            }
        }
        for (const QTextFrame* child : frame->childFrames())
            addFrame(child);
    }

    const QTextDocument& document_;
    double extent_ = 0;
};

}  // namespace

// Gives a clause beginning with "it" that says why the text is refused, or nothing when it is
// within the limits. The checks run from cheap to costly, and the order matters: setHtml() builds
// the whole document, so it may only see text whose length, depth and table grids have passed.
std::optional<QString> DocumentLimits::refusal(const QString& text)
{
    if (text.size() > MaxCharacters)
        return QStringLiteral("it is longer than %1 characters").arg(MaxCharacters);
    if (auto problem = MarkupScan(text).problem())
        return problem;
    ParsedOnly parsed;
    parsed.setHtml(text);
    return LayoutEstimate(parsed).problem();
}

}  // namespace zelvora

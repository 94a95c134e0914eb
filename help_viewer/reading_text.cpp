// SPDX-License-Identifier: MIT
#include "help_viewer/reading_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <map>

namespace zelvora {

namespace {

// Turns five entities back into their characters; any other entity stays as it is written.
QString unescaped(QString text)
{
    // The ampersand comes last: "&amp;lt;" becomes "&lt;", the text the page meant, where an
    // earlier turn would let it go on to become "<".
    text.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The value of an attribute inside a tag, with its entities replaced; empty when the tag has none.
// The name goes into the pattern unescaped, so it must be a plain word.
QString attribute(const QString& tag, const char* name)
{
    const QRegularExpression pattern(
        QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))")
            .arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(tag);
    if (!m.hasMatch())
        return {};
    // The groups are the double-quoted, the single-quoted and the bare value. One that took no
    // part starts at -1, so the group that matched is returned even when it is empty, as for
    // alt="".
    for (int i = 1; i <= 3; ++i)
        if (m.capturedStart(i) >= 0)
            return unescaped(m.captured(i));
    return {};
}

// Keyed by src, the name by which the constructor looks a picture up. The first tag with a given
// src decides its text; one without an alt gives an empty text, which the constructor reads as
// "picture".
QHash<QString, QString> altTexts(const QString& markup)
{
    QHash<QString, QString> alts;
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (auto it = img.globalMatch(markup); it.hasNext();) {
        const QString tag = it.next().captured();
        const QString src = attribute(tag, "src");
        if (!src.isEmpty() && !alts.contains(src))
            alts.insert(src, attribute(tag, "alt").simplified());
    }
    return alts;
}

// Which cells of each table of the markup are header cells, by row and column.
using HeaderGrid = std::vector<std::vector<bool>>;

// One grid per match, in markup order. A match ends at the first closing tag, so a table inside
// another is swallowed by it and yields no grid of its own; the constructor then finds the counts
// unequal and reads no headings.
std::vector<HeaderGrid> headerGrids(const QString& markup)
{
    std::vector<HeaderGrid> grids;
    static const QRegularExpression table(QStringLiteral("<table\\b.*?</table\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row(QStringLiteral("<tr\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cell(QStringLiteral("<(th|td)\\b([^>]*)>"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto t = table.globalMatch(markup); t.hasNext();) {
        const QString body = t.next().captured();
        HeaderGrid grid;
        const QStringList rows = body.split(row);
        // The piece before the first row tag is the table's own opening, so the rows start at 1.
        for (qsizetype r = 1; r < rows.size(); ++r) {
            std::vector<bool> cells;
            for (auto c = cell.globalMatch(rows[r]); c.hasNext();) {
                const QRegularExpressionMatch m = c.next();
                const bool header =
                    m.captured(1).compare(QLatin1String("th"), Qt::CaseInsensitive) == 0;
                // A missing or unreadable colspan converts to 0 and is raised to 1; the upper
                // bound limits what a huge number can allocate. A header with colspan 3 fills
                // three entries, which keeps the index equal to the document's column.
                const int span = std::clamp(attribute(m.captured(2), "colspan").toInt(), 1, 1000);
                cells.insert(cells.end(), static_cast<std::size_t>(span), header);
            }
            grid.push_back(std::move(cells));
        }
        grids.push_back(std::move(grid));
    }
    return grids;
}

// Adds a table before the tables inside it, so the list follows the document's order, which the
// pairing with the grids by index relies on.
void collectTables(QTextFrame* frame, std::vector<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.push_back(table);
        collectTables(child, tables);
    }
}

// The first line of a cell's text, without the colon that may end it.
QString cellText(const QTextTableCell& cell)
{
    QTextCursor range = cell.firstCursorPosition();
    range.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    QString text = range.selectedText();
    // A selection holds U+2029 between paragraphs and U+2028 for a line break. The cut must come
    // before simplified(), which would turn both into plain spaces.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\x{2028}\\x{2029}]")));
    if (end >= 0)
        text.truncate(end);
    text = text.simplified();
    if (text.endsWith(u':'))
        text.chop(1);
    return text;
}

// "4" and "Hits" read "4 hits"; "1" and "Hits" read "1 hit".
QString withNoun(const QString& heading, QString noun)
{
    if (noun.isEmpty())
        return heading;
    // Only the exact heading "1" takes the singular; "10" still reads "10 hits".
    if (heading == QLatin1String("1") && noun.endsWith(u's'))
        noun.chop(1);
    return heading + u' ' + noun;
}

// Words to add at a document position, the key of the multimap. Trailing words belong to the text
// that ends there, the others to the text that begins there.
struct Insertion {
    QString text;
    bool trailing;
};

// The words read before each data cell and after each heading of one table.
void readTable(QTextTable* table, const HeaderGrid& grid, std::multimap<int, Insertion>& insertions)
{
    // Positions outside the grid count as no header, so rows of unequal length, or a grid smaller
    // than the table, are harmless.
    const auto header = [&](int r, int c) {
        return r >= 0 && c >= 0 && static_cast<std::size_t>(r) < grid.size()
            && static_cast<std::size_t>(c) < grid[static_cast<std::size_t>(r)].size()
            && grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    };
    QString rowNoun;
    QString columnNoun;
    if (header(0, 0)) {
        const QStringList nouns = cellText(table->cellAt(0, 0)).split(QStringLiteral(" \\ "));
        if (nouns.size() == 2) {
            rowNoun = nouns[0].trimmed().toLower();
            columnNoun = nouns[1].trimmed().toLower();
        }
    }
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // A cell that spans several places is returned for each of them; only its top left one
            // is handled, or its words would be added repeatedly.
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            if (header(r, c)) {
                const QString noun = r == 0 && c > 0 ? columnNoun
                    : c == 0 && r > 0                ? rowNoun
                                                     : QString();
                // The heading is already in the document, so only what follows it is added: "4"
                // with "hits" adds " hits", and "1" adds " hit".
                const QString heading = cellText(cell);
                if (!noun.isEmpty() && !heading.isEmpty())
                    insertions.insert(
                        {cell.lastPosition(), {withNoun(heading, noun).mid(heading.size()), true}});
                continue;
            }
            QStringList parts;
            // The nearest header to the left names the row, not necessarily the one in the first
            // column; only a heading in column 0 takes the row noun.
            int left = c - 1;
            while (left >= 0 && !header(r, left))
                --left;
            if (left >= 0) {
                const QString heading = cellText(table->cellAt(r, left));
                parts << (left == 0 ? withNoun(heading, rowNoun) : heading);
            } else if (c > 0) {
                // No heading in the row: its first cell names it, a bare number with the
                // heading of its column ("Hits 4").
                const QString name = cellText(table->cellAt(r, 0));
                int above = r - 1;
                while (above >= 0 && !header(above, 0))
                    --above;
                static const QRegularExpression number(QStringLiteral("^\\d+$"));
                if (above >= 0 && number.match(name).hasMatch())
                    parts << cellText(table->cellAt(above, 0)) + u' ' + name;
                else if (!name.isEmpty())
                    parts << name;
            }
            // The first cell of a row without headings names the row: it reads as it is.
            if (left < 0 && c == 0)
                continue;
            // The nearest header above wins, so a second row of headings further down takes over
            // for the cells beneath it. The column noun goes with row 0 alone.
            int up = r - 1;
            while (up >= 0 && !header(up, c))
                --up;
            if (up >= 0) {
                const QString heading = cellText(table->cellAt(up, c));
                if (!heading.isEmpty())
                    parts << (up == 0 ? withNoun(heading, columnNoun) : heading);
            }
            if (parts.isEmpty())
                continue;
            // An empty cell has no text to follow the comma, so the added words end in "nothing"
            // themselves.
            const bool empty = cell.firstPosition() == cell.lastPosition();
            insertions.insert({cell.firstPosition(),
                               {parts.join(QStringLiteral(", "))
                                    + (empty ? QStringLiteral(", nothing") : QStringLiteral(", ")),
                                false}});
        }
    }
}

}  // namespace

ReadingText::ReadingText(const QTextDocument& document, const QString& markup)
{
    // The document's last paragraph separator is no character of the text.
    characters_ = std::max(0, document.characterCount() - 1);
    std::multimap<int, Insertion> insertions;

    std::vector<QTextTable*> tables;
    collectTables(document.rootFrame(), tables);
    const std::vector<HeaderGrid> grids = headerGrids(markup);
    // The markup's tables are the document's in order, or nothing is known of their headers.
    if (grids.size() == tables.size())
        for (std::size_t i = 0; i < tables.size(); ++i)
            readTable(tables[i], grids[i], insertions);

    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString href;
        int end = 0;
        // A link may be split into fragments, by a bold word for instance; neighbours with the
        // same target count as one link. It ends where the target changes or the block does. An
        // anchor without a target is no link.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString here = format.isAnchor() ? format.anchorHref() : QString();
            if (here != href && !href.isEmpty())
                insertions.insert({end, {QStringLiteral(" link"), true}});
            href = here;
            end = fragment.position() + fragment.length();
        }
        if (!href.isEmpty())
            insertions.insert({end, {QStringLiteral(" link"), true}});
    }

    const QHash<QString, QString> alts = altTexts(markup);
    auto next = insertions.begin();
    // The first document character not yet in the reading.
    int copiedFrom = 0;
    const auto copyUpTo = [&](int position) {
        if (position <= copiedFrom)
            return;
        QString run;
        run.reserve(position - copiedFrom);
        for (int i = copiedFrom; i < position; ++i) {
            const QChar ch = document.characterAt(i);
            switch (ch.unicode()) {
            // Paragraphs, line breaks and the edges of tables and their cells: one line feed
            // each, so that offsets stay one character each.
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
            case 0xfdd0:  // start of a frame
            case 0xfdd1:  // end of a frame
                run += u'\n';
                break;
            default: run += ch;
            }
        }
        append(copiedFrom, position - copiedFrom, run, Kind::Copied);
        copiedFrom = position;
    };
    // Runs one past the last character, so that words added at the very end, such as those after a
    // closing link, are not lost.
    for (int i = 0; i <= characters_; ++i) {
        // At one place, what ends the text before comes first, then what opens the text after.
        for (const bool trailing : {true, false})
            for (auto it = next; it != insertions.end() && it->first == i; ++it)
                if (it->second.trailing == trailing) {
                    copyUpTo(i);
                    append(i, 0, it->second.text, trailing ? Kind::Trailing : Kind::Leading);
                }
        // Both passes above start from the same place, so it moves on only after them. Words with
        // equal position and kind keep the order they were gathered in: a linked heading reads "4
        // hits link".
        while (next != insertions.end() && next->first <= i)
            ++next;
        if (i < characters_ && document.characterAt(i) == QChar::ObjectReplacementCharacter) {
            copyUpTo(i);
            QTextCursor after(const_cast<QTextDocument*>(&document));
            // A cursor's format is that of the character before it, so it has to stand just after
            // the picture.
            after.setPosition(i + 1);
            const QTextCharFormat format = after.charFormat();
            const QString alt =
                format.isImageFormat() ? alts.value(format.toImageFormat().name()) : QString();
            append(i, 1, alt.isEmpty() ? QStringLiteral("picture") : alt, Kind::Replaced);
            copiedFrom = i + 1;
        }
    }
    copyUpTo(characters_);
}

void ReadingText::append(int position, int length, const QString& reading, Kind kind)
{
    // The piece's offset is the size before its text is added, so this must precede the next line.
    pieces_.push_back({position, length, size(), static_cast<int>(reading.size()), kind});
    text_ += reading;
}

// With words added before a cell at position 10, position 10 gives the start of those words, and
// 11 the cell's second character. A position before the text gives 0.
int ReadingText::toReading(int position) const
{
    // The first piece that ends after the position, or opens the text at it.
    const auto it = std::partition_point(pieces_.begin(), pieces_.end(), [&](const Piece& p) {
        return !(p.position + p.length > position
                 || (p.kind == Kind::Leading && p.position == position));
    });
    if (it == pieces_.end())
        return size();
    if (it->kind == Kind::Copied)
        return it->offset + std::max(0, position - it->position);
    return it->offset;
}

// Searches by where pieces end in the reading. If a picture at position 5 reads "Bell" from offset
// 5, offsets 5 to 8 all give position 5, and 9 belongs to the next piece.
int ReadingText::toDocument(int offset) const
{
    const auto it = std::partition_point(pieces_.begin(), pieces_.end(), [&](const Piece& p) {
        return p.offset + p.size <= offset;
    });
    if (it == pieces_.end())
        return characters_;
    if (it->kind == Kind::Copied)
        return it->position + std::max(0, offset - it->offset);
    return it->position;
}

}  // namespace zelvora

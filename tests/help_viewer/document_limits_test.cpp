// SPDX-License-Identifier: MIT
// What the help viewer agrees to lay out: our own documents, and nothing past any limit.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "help_viewer/document_limits.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

// Joins count copies of markup with nothing between them, so an opening tag left unclosed nests
// one level deeper with each copy, while a closed pair such as "<b></b>" makes siblings. It
// returns a QString so that plain literals can be joined to it with + in the table of cases below.
QString times(const char* markup, int count)
{
    return QString::fromLatin1(markup).repeated(count);
}

// Runs the real documents through the same check as the made-up ones below, so a limit tightened
// too far, or a document grown past one, fails here by name.
TEST(DocumentLimits, OurDocumentsAreShown)
{
    for (const char* name : {"Zelvora.hlp", "Payout.hlp"}) {
        QFile file(QDir(test::programDirectory()).filePath(QLatin1String(name)));
        // A file that did not open would read as empty, and the check would then judge an empty
        // string instead of the document. The assertion ends the test at once, so a failure on the
        // first name leaves the second untried.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const auto refusal = DocumentLimits::refusal(QString::fromUtf8(file.readAll()));
        // The message is only evaluated when the expectation fails, that is when there is a
        // refusal to read, so the dereference never meets an empty one.
        EXPECT_FALSE(refusal) << name << ": " << refusal->toStdString();
    }
}

// Each limit just kept and just passed, and markup that Qt does not nest however it looks.
TEST(DocumentLimits, EachLimitHoldsAtItsEdge)
{
    // Left unclosed on purpose: repeated, each table opens inside the cell of the one before. With
    // its end tags the copies would stand side by side and no depth would be reached.
    const QString table = QStringLiteral("<table><tr><td>");
    // Taken from the class so that the rows built on them follow a changed limit. Some rows carry
    // figures of their own that do not: the full grid is 50 rows of 40, which is the limit only
    // while MaxCells is 2000.
    const int depth = DocumentLimits::MaxDepth, cells = DocumentLimits::MaxCells;
    const QString deeper = QStringLiteral("nested more than %1 deep").arg(depth);
    const QString tooMany = QStringLiteral("more than %1 table cells").arg(cells);
    // One cell whose area is %1 times 40. With 2000 cells allowed, cells / 40 gives 50 columns and
    // exactly 2000 cells, which is shown; one column more gives 2040, which is refused. The slot
    // also takes text, for the row that spells its span with references.
    const QString span = QStringLiteral("<table><tr><td colspan=\"%1\" rowspan=\"40\">");
    // Rows are filled by position, so the order of these fields must match every row below.
    const struct {
        const char* what;
        QString html;
        // A piece of the expected message, not the whole: "length of more" serves many rows, so
        // their name in what tells which length was meant.
        QString refusal;  // empty: shown
    } cases[] = {
        {"nested to the limit", times("<div>", depth) + "x", {}},
        {"nested past it", times("<div>", depth + 1) + "x", deeper},
        {"unclosed inline elements", times("<b>", depth + 1) + "x", deeper},
        {"a slash inside a quoted value closes nothing", times("<a href=\"a/b\">", depth + 1),
         deeper},
        {"any name nests, even a number", times("<1>", depth + 1), deeper},
        {"closed elements", times("<div><b>x</b></div>", 1000), {}},
        {"paragraphs and items end the one before",
         times("<p>", 40) + "<ul>" + times("<li>", 40),
         {}},
        {"leaves", times("<br><img src=x><hr><meta><x/><y /><>< >", 40), {}},
        {"an end tag closes what it names and all inside", times("<div><b><i></div>", 40), {}},
        {"unmatched end tags are ignored", times("</div>", 40) + times("<div>", depth + 1), deeper},
        {"markup in a comment", "<!--" + times("<div>", 40) + "-->", {}},
        {"tables nested to the limit", table.repeated(DocumentLimits::MaxTableDepth), {}},
        {"tables nested past it", table.repeated(DocumentLimits::MaxTableDepth + 1),
         QStringLiteral("tables are nested more than %1 deep").arg(DocumentLimits::MaxTableDepth)},
        {"a cell belongs to the nearest row", "<table><tr>" + times("<td>", 40), {}},
        {"cells without a table get one", times("<td>x", cells), {}},
        {"too many cells", times("<td>x", cells + 1), tooMany},
        {"a span counts in full", span.arg(cells / 40), {}},
        {"a span past the limit", span.arg(cells / 40 + 1), tooMany},
        // Qt makes every row of a table as wide as its widest: 1701 rows of 300 cells.
        {"one wide row widens them all",
         "<table><tr><td colspan=\"300\">x" + times("<tr><td>y", cells - 300), tooMany},
        // The rows below two tall cells hold both beside their own: 6 rows of 601.
        {"tall cells widen the rows below them",
         "<table><tr><td colspan=\"300\" rowspan=\"3\">x<tr><td colspan=\"300\" "
         "rowspan=\"2\">y"
             + times("<tr><td>z", 4),
         tooMany},
        {"a full grid at the limit", "<table>" + ("<tr>" + times("<td>x", 40)).repeated(50), {}},
        {"elements to the limit", times("<b></b>", DocumentLimits::MaxElements), {}},
        {"elements past it", times("<b></b>", DocumentLimits::MaxElements + 1),
         QStringLiteral("more than %1 elements").arg(DocumentLimits::MaxElements)},
        {"a name spelled with a reference", "<d&#105;v>", "character reference"},
        {"a span spelled with references", span.arg("&#56;&#48;"), "character reference"},
        {"an attribute's name spelled with a reference",
         "<table><tr><td c&#111;lspan=\"80\" rowspan=\"40\">", "character reference"},
        {"a reference elsewhere in a tag", "<a href=\"Zelvora.hlp?a=1&amp;b=2\">x</a>", {}},
        {"too long", QString(DocumentLimits::MaxCharacters + 1, QLatin1Char('x')),
         QStringLiteral("longer than %1 characters").arg(DocumentLimits::MaxCharacters)},
        {"cell padding at the limit", "<table cellpadding=\"2000\"><tr><td>x</table>", {}},
        {"cell padding past it", "<table cellpadding=\"2001\"><tr><td>x</table>",
         "length of more than 2000 pixels"},
        {"cell spacing", "<table cellspacing=\"100000000\"><tr><td>x</table>", "length of more"},
        {"table width", "<table width=\"1000000000\"><tr><td>x</table>", "length of more"},
        {"table width in percent", "<table width=\"1000000%\"><tr><td>x</table>", "length of more"},
        {"column width", "<table><tr><td width=\"2000000000\">x</table>", "length of more"},
        {"border", "<table border=\"100000000\"><tr><td>x</table>", "length of more"},
        {"picture size", "<img src=\"a.png\" width=\"100000\" height=\"100000\">",
         "length of more"},
        {"margin", "<p style=\"margin-left: 1000000000px\">x</p>", "length of more"},
        {"indent", "<p style=\"text-indent: 100000000px\">x</p>", "length of more"},
        {"indent steps", "<p style=\"-qt-block-indent: 51\">x</p>", "length of more"},
        {"line height", "<p style=\"line-height: 100000000px\">x</p>", "length of more"},
        {"cell padding by style", "<table><tr><td style=\"padding: 100000000px\">x</table>",
         "length of more"},
        {"word spacing", "<p style=\"word-spacing: 1000000px\">x y</p>", "length of more"},
        {"font at the limit", "<p style=\"font-size: 200px\">x</p>", {}},
        {"font past it", "<p style=\"font-size: 201px\">x</p>", "a font larger than 200 pixels"},
        {"font in points", "<p style=\"font-size: 151pt\">x</p>", "a font larger than 200"},
        {"letter spacing", "<p style=\"letter-spacing: 1000000px\">xy</p>", "length of more"},
        // Four margins of 2000 pixels a paragraph: 2000 of them reach the extent.
        {"tall but inside", times("<p style=\"margin: 2000px\">x</p>", 1900), {}},
        {"taller than the layout can hold", times("<p style=\"margin: 2000px\">x</p>", 2100),
         "laid out larger than 16000000 pixels"},
        {"large text that could take a line a letter",
         "<table width=\"10\"><tr><td style=\"font-size: 200px\">" + QString(60000, 'x'),
         "laid out larger than"},
    };
    for (const auto& c : cases) {
        const auto refusal = DocumentLimits::refusal(c.html);
        // A row ending in {} holds a null string, which counts as empty here.
        if (c.refusal.isEmpty()) {
            EXPECT_FALSE(refusal) << c.what << ": " << refusal->toStdString();
        } else {
            // Must stop rather than carry on, since the next line dereferences the refusal. It
            // leaves the whole test, so rows after the first one wrongly shown are not tried,
            // whereas a wrong message or an unexpected refusal lets the loop go on.
            ASSERT_TRUE(refusal) << c.what;
            // Looks for the reason as well as the refusal, so markup turned down for breaking some
            // other limit does not pass. Rewording a message in DocumentLimits means changing the
            // pieces here too.
            EXPECT_TRUE(refusal->contains(c.refusal)) << c.what << ": " << refusal->toStdString();
        }
    }
}

}  // namespace
}  // namespace zelvora

// SPDX-License-Identifier: MIT
// The help document as a screen reader reads it, in the viewer's window offscreen: a read-only
// text with the whole page, read by the lines on the screen, a caret the arrows move, Tab from
// link to link, Return following one, and a tree whose every object its parent lists.
#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "help_viewer/help_browser.h"
#include "help_viewer/help_viewer.h"
#include "platform/document_locator.h"
#include "tests/help_viewer/shown_page.h"
#include "tests/support/accessible_tree.h"

namespace zelvora {
namespace {

class HelpReading : public ::testing::Test {
protected:
    explicit HelpReading(QString page = QStringLiteral("Zelvora.hlp"))
        : viewer_(DocumentLocator({QCoreApplication::applicationDirPath()})), page_(std::move(page))
    {}

    void SetUp() override
    {
        ASSERT_TRUE(viewer_.showContents(page_));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer_));
        browser().setFocus();
        ASSERT_TRUE(browser().hasFocus());
    }

    HelpBrowser& browser() { return shownPage(viewer_); }
    QAccessibleInterface* document() { return QAccessible::queryAccessibleInterface(&browser()); }
    QAccessibleTextInterface* text() { return document()->textInterface(); }
    QString wholeText() { return text()->text(0, text()->characterCount()); }
    // The text from the caret to the end of its line, as a screen reader reads the line.
    QString lineAtCaret()
    {
        int start = 0;
        int end = 0;
        return text()->textAtOffset(text()->cursorPosition(), QAccessible::LineBoundary, &start,
                                    &end);
    }

    // The line a reader hears with the caret at a position of the document.
    QString lineAtPosition(int position)
    {
        QTextCursor caret(browser().document());
        caret.setPosition(position);
        browser().setTextCursor(caret);
        return lineAtCaret();
    }

    HelpViewer viewer_;
    QString page_;
};

TEST_F(HelpReading, TheDocumentIsAReadOnlyMultiLineTextWithTheWholePage)
{
    QAccessibleInterface* doc = document();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->role(), QAccessible::EditableText);
    EXPECT_EQ(doc->text(QAccessible::Name), "Help text");
    EXPECT_TRUE(doc->state().readOnly);
    EXPECT_TRUE(doc->state().multiLine);
    EXPECT_TRUE(doc->state().focused);
    ASSERT_NE(text(), nullptr);
    EXPECT_EQ(wholeText().size(), text()->characterCount());
    EXPECT_TRUE(wholeText().startsWith("Zelvora Keno\n")) << wholeText().left(40).toStdString();
    // Each link is called a link after its text, as it is read.
    EXPECT_TRUE(wholeText().contains("see the pay table link.")) << wholeText().toStdString();
    EXPECT_TRUE(wholeText().contains("The rules link\n"));
    // Offsets outside the text are clamped to it, whatever a screen reader asks.
    EXPECT_EQ(text()->text(-5, 12), "Zelvora Keno");
    EXPECT_EQ(text()->text(text()->characterCount() - 1, 1 << 30).size(), 1);
    EXPECT_EQ(text()->text(30, 10), QString());
}

// Lines are the lines laid out on the screen, so that arrowing down reads each once: walked
// from the start, each begins where the last ended and together they are the whole text.
TEST_F(HelpReading, ItIsReadByTheLinesOnTheScreenEachOnce)
{
    const int count = text()->characterCount();
    QString joined;
    int offset = 0;
    int lines = 0;
    int wrapped = 0;
    while (offset < count) {
        int start = -1;
        int end = -1;
        const QString line = text()->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        ASSERT_EQ(start, offset) << lines;
        ASSERT_GT(end, start) << lines;
        if (!line.endsWith(u'\n') && end < count)
            ++wrapped;
        int afterStart = -1;
        int afterEnd = -1;
        if (end < count) {
            text()->textAfterOffset(offset, QAccessible::LineBoundary, &afterStart, &afterEnd);
            EXPECT_EQ(afterStart, end) << lines;
            int beforeStart = -1;
            int beforeEnd = -1;
            text()->textBeforeOffset(afterStart, QAccessible::LineBoundary, &beforeStart,
                                     &beforeEnd);
            EXPECT_EQ(beforeStart, start) << lines;
            EXPECT_EQ(beforeEnd, end) << lines;
        }
        joined += line;
        offset = end;
        ++lines;
    }
    EXPECT_EQ(joined, wholeText());
    // After the last line there is none: a reader asking for it must not hear that line again.
    int lastStart = -1;
    int lastEnd = -1;
    text()->textAtOffset(count - 1, QAccessible::LineBoundary, &lastStart, &lastEnd);
    ASSERT_EQ(lastEnd, count);
    for (const int from : {lastStart, count - 1, count}) {
        int afterStart = 0;
        int afterEnd = 0;
        EXPECT_EQ(text()->textAfterOffset(from, QAccessible::LineBoundary, &afterStart, &afterEnd),
                  QString())
            << from;
        EXPECT_EQ(afterStart, -1) << from;
        EXPECT_EQ(afterEnd, -1) << from;
    }
    // The page has paragraphs longer than the pane is wide: they are more than one line.
    EXPECT_GT(wrapped, 0);
    int start = 0;
    int end = 0;
    EXPECT_EQ(text()->textBeforeOffset(0, QAccessible::LineBoundary, &start, &end), QString());
}

TEST_F(HelpReading, TheArrowsMoveACaretLineByLine)
{
    ASSERT_EQ(text()->cursorPosition(), 0);
    EXPECT_EQ(lineAtCaret(), "Zelvora Keno\n");
    QTest::keyClick(&browser(), Qt::Key_Down);
    const int second = text()->cursorPosition();
    EXPECT_EQ(second, QStringLiteral("Zelvora Keno\n").size());
    EXPECT_TRUE(lineAtCaret().startsWith("Zelvora is keno")) << lineAtCaret().toStdString();
    QTest::keyClick(&browser(), Qt::Key_Down);
    EXPECT_GT(text()->cursorPosition(), second);
    QTest::keyClick(&browser(), Qt::Key_Up);
    EXPECT_EQ(text()->cursorPosition(), second);
    // Say-all moves the caret through the interface; the page follows.
    text()->setCursorPosition(text()->characterCount() - 1);
    EXPECT_EQ(text()->cursorPosition(), text()->characterCount() - 1);
    EXPECT_FALSE(browser().cursorRect().isEmpty());
    EXPECT_TRUE(browser().viewport()->rect().intersects(browser().cursorRect()));
}

TEST_F(HelpReading, TabSelectsLinkAfterLinkAndReturnReadsOnFromWhereOneLeads)
{
    std::vector<QString> links;
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(&browser(), Qt::Key_Tab);
        ASSERT_TRUE(browser().hasFocus()) << "Tab left the page at link " << i;
        ASSERT_EQ(text()->selectionCount(), 1) << i;
        int start = 0;
        int end = 0;
        text()->selection(0, &start, &end);
        QTextCursor at(browser().document());
        at.setPosition(start + 1);
        EXPECT_TRUE(at.charFormat().isAnchor()) << i;
        links.push_back(text()->text(start, end));
    }
    EXPECT_EQ(links, (std::vector<QString>{"The rules link", "Game 1, Game 2 and Game 3 link"}));
    QTest::keyClick(&browser(), Qt::Key_Backtab);
    QTest::keyClick(&browser(), Qt::Key_Return);
    // The link leads to its heading: the caret stands there and the next Down reads on.
    EXPECT_EQ(text()->selectionCount(), 0);
    EXPECT_EQ(lineAtCaret(), "The rules\n");
    QTest::keyClick(&browser(), Qt::Key_Down);
    EXPECT_FALSE(lineAtCaret().startsWith("The rules")) << lineAtCaret().toStdString();
}

// A page switch is told: the document's description is the page's title, which a reader
// speaks as it changes.
TEST_F(HelpReading, FollowingALinkToThePayTableTellsItsTitle)
{
    EXPECT_EQ(document()->text(QAccessible::Description), "How to play");
    QString link;
    for (int i = 0; i < 20 && link != "the pay table link"; ++i) {
        QTest::keyClick(&browser(), Qt::Key_Tab);
        int start = 0;
        int end = 0;
        text()->selection(0, &start, &end);
        link = text()->text(start, end);
    }
    ASSERT_EQ(link, "the pay table link");
    QTest::keyClick(&browser(), Qt::Key_Return);
    EXPECT_EQ(document()->text(QAccessible::Description), "Pay table and odds");
    EXPECT_TRUE(wholeText().startsWith("Pay table and odds\n"));
}

TEST_F(HelpReading, EveryObjectOfTheViewerIsTheChildOfItsParent)
{
    const AccessibleTree tree(QAccessible::queryAccessibleInterface(&viewer_));
    EXPECT_EQ(tree.faults(), std::vector<std::string>{});
    EXPECT_TRUE(tree.contains(document()));
}

// ---- the pay table ----

class PayTableReading : public HelpReading {
protected:
    PayTableReading() : HelpReading(QStringLiteral("Payout.hlp")) {}

    QTextTable* tableWithCorner(const QString& corner)
    {
        std::vector<QTextTable*> tables;
        const std::function<void(QTextFrame*)> collect = [&](QTextFrame* frame) {
            for (QTextFrame* child : frame->childFrames()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    tables.push_back(table);
                collect(child);
            }
        };
        collect(browser().document()->rootFrame());
        for (QTextTable* table : tables)
            if (cellText(table->cellAt(0, 0)) == corner)
                return table;
        return nullptr;
    }
    static QString cellText(const QTextTableCell& cell)
    {
        QTextCursor range = cell.firstCursorPosition();
        range.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        return range.selectedText();
    }
};

// Every cell of the whole table is read with its row and its column heading, as the caret
// reaches it: "6 marked, 4 hits, 4"; an empty one says it pays nothing. The headings read with
// their nouns.
TEST_F(PayTableReading, EveryCellOfTheWholeTableReadsWithItsRowAndColumnHeading)
{
    QTextTable* table = tableWithCorner(QStringLiteral("Marked \\ Hits"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 16);
    ASSERT_EQ(table->columns(), 16);
    for (int r = 1; r < table->rows(); ++r) {
        const QString marked = cellText(table->cellAt(r, 0));
        ASSERT_EQ(marked, QString::number(r));
        EXPECT_EQ(lineAtPosition(table->cellAt(r, 0).firstPosition()), marked + " marked\n");
        for (int c = 1; c < table->columns(); ++c) {
            const QString hits = cellText(table->cellAt(0, c));
            const QString value = cellText(table->cellAt(r, c));
            const QString expected = QStringLiteral("%1 marked, %2 %3, %4\n")
                                         .arg(marked, hits, hits == "1" ? "hit" : "hits",
                                              value.isEmpty() ? QStringLiteral("nothing") : value);
            ASSERT_EQ(lineAtPosition(table->cellAt(r, c).firstPosition()), expected)
                << r << " " << c;
        }
    }
    EXPECT_EQ(lineAtPosition(table->cellAt(0, 4).firstPosition()), "4 hits\n");
    EXPECT_EQ(lineAtPosition(table->cellAt(0, 1).firstPosition()), "1 hit\n");
    // Down goes on to the cell below, read the same way.
    lineAtPosition(table->cellAt(6, 4).firstPosition());
    QTest::keyClick(&browser(), Qt::Key_Down);
    EXPECT_TRUE(lineAtCaret().startsWith("7 marked, 4 hits, ")) << lineAtCaret().toStdString();
}

// A cell of the other tables reads with the heading of its column and the first cell of its
// row: "Hits 4, Pays (times the bet), 5".
TEST_F(PayTableReading, TheOddsOfACardReadWithTheirHeadings)
{
    QTextTable* table = tableWithCorner(QStringLiteral("Hits"));
    ASSERT_NE(table, nullptr);
    const QString hits = cellText(table->cellAt(1, 0));
    const QString pays = cellText(table->cellAt(1, 1));
    EXPECT_EQ(lineAtPosition(table->cellAt(1, 1).firstPosition()),
              "Hits " + hits + ", Pays (times the bet), " + pays + "\n");
    EXPECT_EQ(lineAtPosition(table->cellAt(1, 0).firstPosition()), hits + "\n");
}

// The picture of the board reads as its alt text, where the document holds only an object
// character.
TEST_F(PayTableReading, ThePictureReadsAsItsAltText)
{
    QFile file(QCoreApplication::applicationDirPath() + "/Payout.hlp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch alt = QRegularExpression(R"re(<img\b[^>]*\balt="([^"]+)")re")
                                            .match(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(alt.hasMatch());
    const QTextDocument* page = browser().document();
    int picture = -1;
    for (int i = 0; i < page->characterCount() && picture < 0; ++i)
        if (page->characterAt(i) == QChar::ObjectReplacementCharacter)
            picture = i;
    ASSERT_GE(picture, 0);
    EXPECT_EQ(lineAtPosition(picture), alt.captured(1) + "\n");
    EXPECT_FALSE(wholeText().contains(QChar::ObjectReplacementCharacter));
}

// Turned to the game's help and back, the pay table reads as it did, headings, alt text and
// title: each page keeps its own markup and document.
TEST_F(PayTableReading, TurnedAwayAndBackItReadsAsBefore)
{
    const QString before = wholeText();
    ASSERT_TRUE(before.contains("6 marked, 4 hits, ")) << before.toStdString();
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    EXPECT_TRUE(wholeText().startsWith("Zelvora Keno\n"));
    EXPECT_EQ(document()->text(QAccessible::Description), "How to play");
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Payout.hlp")));
    EXPECT_EQ(wholeText(), before);
    EXPECT_EQ(document()->text(QAccessible::Description), "Pay table and odds");
    // The page turned away from is still in the tree, hidden, and the child of its parent.
    const AccessibleTree tree(QAccessible::queryAccessibleInterface(&viewer_));
    EXPECT_EQ(tree.faults(), std::vector<std::string>{});
    EXPECT_TRUE(tree.contains(document()));
}

// The reading and the document map onto each other both ways, in order: a caret set through
// the reading lands where the reader asked, and every position of the page has its offset.
TEST_F(PayTableReading, TheReadingAndTheDocumentMapOntoEachOtherInOrder)
{
    const ReadingText& reading = browser().reading();
    const int characters = browser().document()->characterCount() - 1;
    int previous = -1;
    for (int position = 0; position <= characters; ++position) {
        const int offset = reading.toReading(position);
        ASSERT_GT(offset, previous) << position;
        ASSERT_EQ(reading.toDocument(offset), position) << position;
        previous = offset;
    }
    EXPECT_EQ(reading.toReading(characters), reading.size());
    int back = 0;
    for (int offset = 0; offset <= reading.size(); ++offset) {
        const int position = reading.toDocument(offset);
        ASSERT_GE(position, back) << offset;
        ASSERT_LE(position, characters) << offset;
        back = position;
    }
}

}  // namespace
}  // namespace zelvora

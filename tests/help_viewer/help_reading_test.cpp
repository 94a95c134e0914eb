// SPDX-License-Identifier: MIT
// The help document as a screen reader reads it, in the viewer's window offscreen: a read-only
// text with the whole page, read by the lines on the screen, a caret the arrows move, Tab from
// link to link, Return following one, and a tree whose every object its parent lists.
#include <QAccessible>
#include <QCoreApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_viewer/help_browser.h"
#include "help_viewer/help_viewer.h"
#include "platform/document_locator.h"
#include "tests/support/accessible_tree.h"

namespace zelvora {
namespace {

class HelpReading : public ::testing::Test {
protected:
    HelpReading() : viewer_(DocumentLocator({QCoreApplication::applicationDirPath()})) {}

    void SetUp() override
    {
        ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer_));
        browser().setFocus();
        ASSERT_TRUE(browser().hasFocus());
    }

    HelpBrowser& browser() { return viewer_.browser(); }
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

    HelpViewer viewer_;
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
    EXPECT_EQ(wholeText().size(), browser().document()->characterCount() - 1);
    EXPECT_EQ(wholeText().simplified(), browser().toPlainText().simplified());
    EXPECT_TRUE(wholeText().startsWith("Zelvora Keno\n")) << wholeText().left(40).toStdString();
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
    EXPECT_EQ(links, (std::vector<QString>{"The rules", "Game 1, Game 2 and Game 3"}));
    QTest::keyClick(&browser(), Qt::Key_Backtab);
    QTest::keyClick(&browser(), Qt::Key_Return);
    // The link leads to its heading: the caret stands there and the next Down reads on.
    EXPECT_EQ(text()->selectionCount(), 0);
    EXPECT_EQ(lineAtCaret(), "The rules\n");
    QTest::keyClick(&browser(), Qt::Key_Down);
    EXPECT_FALSE(lineAtCaret().startsWith("The rules")) << lineAtCaret().toStdString();
}

TEST_F(HelpReading, EveryObjectOfTheViewerIsTheChildOfItsParent)
{
    const AccessibleTree tree(QAccessible::queryAccessibleInterface(&viewer_));
    EXPECT_EQ(tree.faults(), std::vector<std::string>{});
    EXPECT_TRUE(tree.contains(document()));
}

}  // namespace
}  // namespace zelvora

// SPDX-License-Identifier: MIT
#include "help_viewer/help_browser_accessible.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "help_viewer/help_browser.h"

namespace zelvora {

namespace {

// Presents a HelpBrowser to assistive technology as one read-only text, through Qt's accessibility
// text interface. Qt asks this factory for an interface and goes on to its other factories when it
// answers null. Two numberings meet here: readers speak in offsets into the page's ReadingText,
// while cursors and layout use document positions. Offsets that come in are clamped and turned
// into positions, and positions that go out are turned back. Caret and selection live in the
// browser's own text cursor, so nothing is kept here between calls.
QAccessibleInterface* create(const QString&, QObject* object)
{
    if (auto* browser = qobject_cast<HelpBrowser*>(object))
        return new HelpBrowserAccessible(browser);
    return nullptr;
}

}  // namespace

HelpBrowserAccessible::HelpBrowserAccessible(HelpBrowser* browser)
    : QAccessibleWidget(browser, QAccessible::EditableText)
{}

void HelpBrowserAccessible::install()
{
    // The static's initialiser runs once per process, so each new browser can call this and the
    // factory is still registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&create);
        return true;
    }();
    (void)installed;
}

void HelpBrowserAccessible::notifyCaretMoved(HelpBrowser* browser)
{
    // Leaves before reading() is asked for, which may rebuild the whole text after a change to the
    // document.
    if (!QAccessible::isActive())
        return;
    const QTextCursor cursor = browser->textCursor();
    const ReadingText& reading = browser->reading();
    // Sent without a selection too: both ends then equal the caret, which tells the listener that
    // an earlier selection is gone.
    QAccessibleTextSelectionEvent selection(browser, reading.toReading(cursor.selectionStart()),
                                            reading.toReading(cursor.selectionEnd()));
    QAccessible::updateAccessibility(&selection);
    QAccessibleTextCursorEvent caret(browser, reading.toReading(cursor.position()));
    QAccessible::updateAccessibility(&caret);
}

void HelpBrowserAccessible::notifyPageChanged(HelpBrowser* browser)
{
    if (!QAccessible::isActive())
        return;
    // Qt 6.4's bridge sends a changed name or description as an object where a reader
    // expects the text (Orca 43 fails on it), and a reader announces a focus only when the
    // object is new to it. So the page gets a new object: the old one goes, and the focus
    // is told on the one made in its place, before any caret move on the page is.
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(browser))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    if (!browser->hasFocus())
        return;
    // Names the browser, not an interface: the one deleted above must not be used again, and Qt
    // gets its successor from the factory when the event needs it.
    QAccessibleEvent focus(browser, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

HelpBrowser* HelpBrowserAccessible::browser() const
{
    // The cast holds because the constructor takes nothing but a HelpBrowser.
    return static_cast<HelpBrowser*>(widget());
}

QAccessible::State HelpBrowserAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The constructor gives the role EditableText, so the state has to say that the text cannot be
    // changed.
    state.readOnly = true;
    state.editable = false;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void* HelpBrowserAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The cast to the base comes before the conversion to void*, since that base may lie at
    // another address within the object than this does.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

int HelpBrowserAccessible::characterCount() const
{
    return browser()->reading().size();
}

int HelpBrowserAccessible::clamped(int offset) const
{
    // The count itself is allowed, as the caret's place after the last character. With 10
    // characters, -1 becomes 0 and 15 becomes 10.
    return std::clamp(offset, 0, characterCount());
}

int HelpBrowserAccessible::toDocument(int offset) const
{
    return browser()->reading().toDocument(clamped(offset));
}

int HelpBrowserAccessible::toReading(int position) const
{
    return browser()->reading().toReading(position);
}

QTextCursor HelpBrowserAccessible::cursorAt(int offset) const
{
    // A cursor of its own on the document: the browser's caret stays put until a caller hands this
    // one to setTextCursor.
    QTextCursor cursor(browser()->document());
    cursor.setPosition(toDocument(offset));
    return cursor;
}

void HelpBrowserAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const QTextCursor cursor = browser()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = toReading(cursor.selectionStart());
    *endOffset = toReading(cursor.selectionEnd());
}

int HelpBrowserAccessible::selectionCount() const
{
    return browser()->textCursor().hasSelection() ? 1 : 0;
}

void HelpBrowserAccessible::addSelection(int startOffset, int endOffset)
{
    // A text cursor holds one selection, so adding one replaces the one before.
    setSelection(0, startOffset, endOffset);
}

void HelpBrowserAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = browser()->textCursor();
    cursor.clearSelection();
    // textCursor() returned a copy, so the change shows only once it is set back. The caret keeps
    // its position.
    browser()->setTextCursor(cursor);
}

void HelpBrowserAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = cursorAt(startOffset);
    // The anchor stays at startOffset and the caret goes to the end, -1 meaning the end of the
    // text. An endOffset before startOffset selects backwards, leaving the caret at the front.
    cursor.setPosition(toDocument(endOffset == -1 ? characterCount() : endOffset),
                       QTextCursor::KeepAnchor);
    browser()->setTextCursor(cursor);
}

int HelpBrowserAccessible::cursorPosition() const
{
    return toReading(browser()->textCursor().position());
}

void HelpBrowserAccessible::setCursorPosition(int position)
{
    // Say-all moves the caret along as it reads: the page follows it.
    browser()->setTextCursor(cursorAt(position));
    browser()->ensureCursorVisible();
}

QString HelpBrowserAccessible::text(int startOffset, int endOffset) const
{
    const int start = clamped(startOffset);
    // An end before the start gives an empty string. With 10 characters, 4 to -1 yields the last
    // 6, and 6 to 2 yields nothing.
    const int end = endOffset == -1 ? characterCount() : std::max(start, clamped(endOffset));
    return browser()->reading().text().mid(start, end - start);
}

// Finds the line as wrapped on screen, start included and end excluded. In a paragraph at position
// 100 with length 61, whose first line holds 40 characters, the lines are 100 to 140 and 140 to
// 161, before conversion to offsets.
void HelpBrowserAccessible::lineAt(int offset, int* startOffset, int* endOffset) const
{
    const QTextDocument* page = browser()->document();
    const int position = toDocument(offset);
    // Both characterCount() and a block's length count the closing paragraph separator, but no
    // cursor can stand beyond it. For a page of just "Hello" the block ends at 6, and this caps it
    // at 5.
    const int last = std::max(0, page->characterCount() - 1);
    const QTextBlock block = page->findBlock(position);
    const QTextLayout* layout = block.layout();
    const int inBlock = position - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    int start = block.position();
    // The last line of a paragraph takes its line feed along.
    int end = block.position() + block.length();
    if (line.isValid()) {
        start = block.position() + line.textStart();
        if (line.lineNumber() != layout->lineCount() - 1)
            end = start + line.textLength();
    }
    // Not laid out (yet): the whole paragraph is the line.
    *startOffset = toReading(start);
    *endOffset = toReading(std::min(end, last));
}

QString HelpBrowserAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const
{
    // Wrapped lines are known only to the layout, so they are handled here; the base class finds
    // the other boundaries.
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    lineAt(offset, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString HelpBrowserAccessible::textBeforeOffset(int offset,
                                                QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset,
                                                          endOffset);
    int start = 0;
    int end = 0;
    lineAt(offset, &start, &end);
    // The first line has none before it, which is told as -1 for both offsets and an empty string.
    if (start == 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // The character just before this line belongs to the previous one: for a line from 40 to 61,
    // offset 39 is looked up.
    lineAt(start - 1, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString HelpBrowserAccessible::textAfterOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset,
                                                         endOffset);
    int start = 0;
    int end = 0;
    lineAt(offset, &start, &end);
    if (end >= characterCount()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // The end is excluded from its line, so it is already the first offset of the next.
    lineAt(end, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QRect HelpBrowserAccessible::characterRect(int offset) const
{
    // Not clamped, unlike elsewhere: the place after the last character is a valid caret offset
    // but has no character to measure.
    if (offset < 0 || offset >= characterCount())
        return {};
    const QTextCursor cursor = cursorAt(offset);
    const QRect caret = browser()->cursorRect(cursor);
    const QFontMetrics metrics(cursor.charFormat().font());
    const QChar ch = browser()->document()->characterAt(cursor.position());
    // The caret's rectangle gives place and height but not the character's width, which comes from
    // the font.
    const int width = ch.isPrint() ? metrics.horizontalAdvance(ch) : 0;
    const QPoint topLeft = browser()->viewport()->mapToGlobal(caret.topLeft());
    return {topLeft, QSize(width, caret.height())};
}

int HelpBrowserAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = browser()->viewport()->mapFromGlobal(point);
    // Checked first because cursorForPosition would answer with the nearest text even for a point
    // outside the pane.
    if (!browser()->viewport()->rect().contains(local))
        return -1;
    return toReading(browser()->cursorForPosition(local).position());
}

void HelpBrowserAccessible::scrollToSubstring(int startIndex, int)
{
    // Brings the start of the range to the top of the pane, the caret staying where it is.
    const QRect where = browser()->cursorRect(cursorAt(startIndex));
    QScrollBar* down = browser()->verticalScrollBar();
    // The rectangle is relative to the viewport, so its top is the distance still to scroll: at
    // 300 with a top of 120 the bar goes to 420, and a negative top scrolls back up. The scroll
    // bar keeps the value within its range.
    down->setValue(down->value() + where.top());
    if (!browser()->viewport()->rect().contains(where.topLeft())) {
        QScrollBar* across = browser()->horizontalScrollBar();
        across->setValue(across->value() + where.left());
    }
}

QString HelpBrowserAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    // One run without attributes over the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

}  // namespace zelvora

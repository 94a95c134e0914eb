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

// Serves the browser's text, caret and selection to assistive technology through a factory
// registered with Qt. Nothing is stored here: each query reads the browser's document or text
// cursor afresh, and moves go back through setTextCursor. An offset is a document position, one
// character each, so text(), the line functions and the geometry functions must agree on that
// count. Line requests go through lineAt() and then text(); other text units go to Qt's base
// class. install() must run before Qt creates a browser's interface, as the HelpBrowser
// constructor sees to.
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

// The static initializer runs once however many browsers are built, so the factory is registered a
// single time.
void HelpBrowserAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&create);
        return true;
    }();
    (void)installed;
}

void HelpBrowserAccessible::notifyCaretMoved(HelpBrowser* browser)
{
    // With no assistive technology listening, the events would be built for nobody.
    if (!QAccessible::isActive())
        return;
    const QTextCursor cursor = browser->textCursor();
    // Start and end are equal when nothing is selected, which tells a listener that an earlier
    // selection is gone. The caret follows as an event of its own, since it may stand at either
    // end of a selection.
    QAccessibleTextSelectionEvent selection(browser, cursor.selectionStart(),
                                            cursor.selectionEnd());
    QAccessible::updateAccessibility(&selection);
    QAccessibleTextCursorEvent caret(browser, cursor.position());
    QAccessible::updateAccessibility(&caret);
}

HelpBrowser* HelpBrowserAccessible::browser() const
{
    // The unchecked cast holds because the constructor takes nothing but a HelpBrowser.
    return static_cast<HelpBrowser*>(widget());
}

QAccessible::State HelpBrowserAccessible::state() const
{
    // The role given in the constructor is that of editable text, so these flags must say that the
    // text can be read and selected but not changed.
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void* HelpBrowserAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The cast matters: the text interface is a second base class, at another address than this
    // object's start, and a plain this passed through void* would point at the wrong one.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

int HelpBrowserAccessible::characterCount() const
{
    // The document's last paragraph separator is no character of the text.
    return std::max(0, browser()->document()->characterCount() - 1);
}

// Valid offsets run from 0 to characterCount() inclusive, the last being the caret's place after
// the final character.
int HelpBrowserAccessible::clamped(int offset) const
{
    return std::clamp(offset, 0, characterCount());
}

QTextCursor HelpBrowserAccessible::cursorAt(int offset) const
{
    // A fresh cursor, so looking up a place leaves the browser's own caret alone until a caller
    // hands it to setTextCursor.
    QTextCursor cursor(browser()->document());
    cursor.setPosition(clamped(offset));
    return cursor;
}

void HelpBrowserAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const QTextCursor cursor = browser()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
}

int HelpBrowserAccessible::selectionCount() const
{
    return browser()->textCursor().hasSelection() ? 1 : 0;
}

void HelpBrowserAccessible::addSelection(int startOffset, int endOffset)
{
    // A text cursor holds one selection, so adding one replaces whatever was selected before.
    setSelection(0, startOffset, endOffset);
}

void HelpBrowserAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = browser()->textCursor();
    // Drops the anchor and leaves the caret where it was.
    cursor.clearSelection();
    browser()->setTextCursor(cursor);
}

void HelpBrowserAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = cursorAt(startOffset);
    // The -1 is tested before clamping, which would turn it into 0 and select back to the
    // beginning. The caret ends up at endOffset, even when that lies before startOffset.
    cursor.setPosition(endOffset == -1 ? characterCount() : clamped(endOffset),
                       QTextCursor::KeepAnchor);
    browser()->setTextCursor(cursor);
}

int HelpBrowserAccessible::cursorPosition() const
{
    return browser()->textCursor().position();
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
    // An end before the start gives an empty string: for 7 and 3, end becomes 7.
    const int end = endOffset == -1 ? characterCount() : std::max(start, clamped(endOffset));
    const QTextDocument* doc = browser()->document();
    QString shown;
    shown.reserve(end - start);
    for (int i = start; i < end; ++i) {
        const QChar ch = doc->characterAt(i);
        switch (ch.unicode()) {
        // Paragraphs, line breaks and the edges of tables and their cells: one line feed each,
        // so that offsets stay one character each.
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xfdd0:  // start of a frame
        case 0xfdd1:  // end of a frame
            shown += u'\n';
            break;
        // A picture: no object of its own stands behind it here.
        case QChar::ObjectReplacementCharacter: shown += u' '; break;
        default: shown += ch;
        }
    }
    return shown;
}

void HelpBrowserAccessible::lineAt(int offset, int* startOffset, int* endOffset) const
{
    const QTextBlock block = browser()->document()->findBlock(clamped(offset));
    const QTextLayout* layout = block.layout();
    const int inBlock = clamped(offset) - block.position();
    // A default QTextLine is invalid, so a missing layout and a position without a line share the
    // fallback below.
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    if (!line.isValid()) {
        // Not laid out (yet): the whole paragraph is the line.
        *startOffset = block.position();
        *endOffset = std::min(block.position() + block.length(), characterCount());
        return;
    }
    *startOffset = block.position() + line.textStart();
    // For a block at 10 with 12 characters, laid out as lines of 7 and 5, the block length is 13
    // with its separator. The first line is 10 to 17, the last 17 to 23. In the document's final
    // block the cap below takes the separator off again.
    const bool lastInBlock = line.lineNumber() == layout->lineCount() - 1;
    // The last line of a paragraph takes its line feed along.
    *endOffset = lastInBlock ? block.position() + block.length() : *startOffset + line.textLength();
    *endOffset = std::min(*endOffset, characterCount());
}

QString HelpBrowserAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const
{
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
    if (start == 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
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
    // Line ends are exclusive, so end is already the first offset of the next line.
    lineAt(end, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QRect HelpBrowserAccessible::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount())
        return {};
    const QTextCursor cursor = cursorAt(offset);
    const QRect caret = browser()->cursorRect(cursor);
    const QFontMetrics metrics(cursor.charFormat().font());
    const QChar ch = browser()->document()->characterAt(offset);
    // The caret rectangle gives place and height but not the character's width, which comes from
    // the font; a non-printing character gets 0.
    const int width = ch.isPrint() ? metrics.horizontalAdvance(ch) : 0;
    const QPoint topLeft = browser()->viewport()->mapToGlobal(caret.topLeft());
    return {topLeft, QSize(width, caret.height())};
}

int HelpBrowserAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = browser()->viewport()->mapFromGlobal(point);
    // Outside the pane cursorForPosition would still answer with a nearby position, so such points
    // are turned away first.
    if (!browser()->viewport()->rect().contains(local))
        return -1;
    return browser()->cursorForPosition(local).position();
}

void HelpBrowserAccessible::scrollToSubstring(int startIndex, int)
{
    // Brings the start of the range to the top of the pane, the caret staying where it is.
    const QRect where = browser()->cursorRect(cursorAt(startIndex));
    QScrollBar* down = browser()->verticalScrollBar();
    // The rectangle is relative to the pane, so its top is the distance to scroll: at 300 with a
    // top of 120 the bar goes to 420, with -50 to 250. The bar stops at its maximum, so a place
    // near the end may stay lower.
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

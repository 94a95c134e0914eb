// SPDX-License-Identifier: MIT
#include "ui/widgets/line_edit_text.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace zelvora {

// Answers text requests for whichever line edit the subclass returns from textEdit(). It keeps no
// state: each call asks the edit anew, so offsets count in the text displayed at that moment.
// Offsets for text, caret and selection are clamped before use, while characterRect() and
// offsetAtPoint() turn a place outside away. A line edit has at most one selection, so only index
// 0 can name it.
int LineEditText::clamped(int offset) const
{
    return std::clamp(offset, 0, characterCount());
}

void LineEditText::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const QLineEdit* edit = textEdit();
    if (selectionIndex != 0 || !edit->hasSelectedText()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = edit->selectionStart();
    *endOffset = edit->selectionStart() + edit->selectionLength();
}

int LineEditText::selectionCount() const
{
    return textEdit()->hasSelectedText() ? 1 : 0;
}

void LineEditText::addSelection(int startOffset, int endOffset)
{
    // Replaces a selection already there, as the edit holds just one.
    setSelection(0, startOffset, endOffset);
}

void LineEditText::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        textEdit()->deselect();
}

void LineEditText::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int start = clamped(startOffset);
    // The -1 is tested before clamping, which would turn it into 0.
    const int end = endOffset == -1 ? characterCount() : clamped(endOffset);
    // The edit takes a length, which may be negative: in ten characters, 7 to 3 gives -4, which
    // selects backwards and leaves the caret at 3.
    textEdit()->setSelection(start, end - start);
}

int LineEditText::cursorPosition() const
{
    return textEdit()->cursorPosition();
}

void LineEditText::setCursorPosition(int position)
{
    textEdit()->setCursorPosition(clamped(position));
}

QString LineEditText::text(int startOffset, int endOffset) const
{
    const int start = clamped(startOffset);
    // An end before the start gives an empty string. Without the max(), 4 to 3 would ask mid() for
    // a length of -1, which means everything to the end.
    const int end = endOffset == -1 ? characterCount() : std::max(start, clamped(endOffset));
    return textEdit()->displayText().mid(start, end - start);
}

int LineEditText::characterCount() const
{
    // Counts the displayed text, so offsets fit what is on the screen even where an echo mode
    // replaces or hides characters.
    return static_cast<int>(textEdit()->displayText().size());
}

QRect LineEditText::characterRect(int offset) const
{
    const QLineEdit* edit = textEdit();
    const QString shown = edit->displayText();
    // The offset just past the last character is a valid caret place but has no character to
    // measure.
    if (offset < 0 || offset >= shown.size())
        return {};
    // The edit lays its text out from the left of its contents, past its text margins.
    const QFontMetrics metrics(edit->font());
    const QRect contents = edit->contentsRect().marginsRemoved(edit->textMargins());
    const int left = contents.left() + metrics.horizontalAdvance(shown.left(offset));
    const int width = metrics.horizontalAdvance(shown.at(offset));
    const int top = contents.top() + (contents.height() - metrics.height()) / 2;
    return {edit->mapToGlobal(QPoint(left, top)), QSize(width, metrics.height())};
}

int LineEditText::offsetAtPoint(const QPoint& point) const
{
    QLineEdit* edit = textEdit();
    const QPoint local = edit->mapFromGlobal(point);
    // cursorPositionAt() finds a nearest position even for a point outside, so such points are
    // turned away first.
    if (!edit->rect().contains(local))
        return -1;
    return edit->cursorPositionAt(local);
}

void LineEditText::scrollToSubstring(int startIndex, int)
{
    // A line edit scrolls to keep its caret in view.
    setCursorPosition(startIndex);
}

QString LineEditText::attributes(int, int* startOffset, int* endOffset) const
{
    // One run without attributes over the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

}  // namespace zelvora

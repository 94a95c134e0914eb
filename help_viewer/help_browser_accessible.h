// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

class QTextCursor;

namespace zelvora {

class HelpBrowser;

// The help document as assistive technology sees it: a read-only multi-line text, named by the
// browser's accessible name and described by the page's title, whose text is the page as read
// aloud (ReadingText: pictures by their alt text, links called links, table cells with their
// headings) and whose caret and selection are the browser's. A screen reader
// reads it line by line as the caret moves, and from the caret on for say-all; Tab selects one
// link after the other, which the reader hears as the selection. Qt's own interface for a text
// browser tells it as a label, which screen readers read only as a whole.
class HelpBrowserAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit HelpBrowserAccessible(HelpBrowser* browser);

    // Makes every HelpBrowser's interface one of these; installing again does nothing.
    static void install();
    // Tells the caret and the selection where they are now, for a move Qt does not tell.
    static void notifyCaretMoved(HelpBrowser* browser);
    // Tells a reader that another page is shown, as a new document that has the focus: it
    // reads it as one, with the page's title. Call before the caret is placed on the page.
    static void notifyPageChanged(HelpBrowser* browser);

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;
    using QAccessibleWidget::text;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    // Offsets are clamped to the text; an end of -1 means the end of it. Paragraphs end in a
    // line feed.
    QString text(int startOffset, int endOffset) const override;
    // Lines are the lines as laid out on the screen; other units are Qt's.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    HelpBrowser* browser() const;
    int clamped(int offset) const;
    // Offsets are the page's reading (ReadingText), positions the document's.
    int toDocument(int offset) const;
    int toReading(int position) const;
    QTextCursor cursorAt(int offset) const;
    // The laid-out line that holds offset, with the line feed that ends its paragraph.
    void lineAt(int offset, int* startOffset, int* endOffset) const;
};

}  // namespace zelvora

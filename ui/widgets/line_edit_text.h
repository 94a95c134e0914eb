// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleTextInterface>

class QLineEdit;

namespace zelvora {

// The text interface of a one-line edit, read and moved through the edit's own public calls:
// its text, caret and selection, a character's place on the screen and the character at a
// point. Offsets out of the text are clamped to it; an end of -1 means the end.
class LineEditText : public QAccessibleTextInterface {
public:
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

protected:
    ~LineEditText() override = default;
    virtual QLineEdit* textEdit() const = 0;

private:
    int clamped(int offset) const;
};

}  // namespace zelvora

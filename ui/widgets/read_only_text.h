// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleTextInterface>
#include <QString>

namespace zelvora {

// The text interface of a text that can be read but neither selected nor edited: a label's
// text or a panel's caption. Assistive technology reads it by offsets, a line or a word at a
// time; it has no caret and no selection.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // Offsets are clamped to the text; an end of -1 means the end of it.
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Tells that the text of iface changed from before to after, and its name with it when
    // the name is the text. Only the part that differs is told as removed and inserted, so a
    // screen reader can say just what is new.
    static void notifyTextChanged(QAccessibleInterface* iface, const QString& before,
                                  const QString& after, bool nameIsText);

protected:
    ~ReadOnlyText() override = default;
    // The text exactly as the control shows it.
    virtual QString shownText() const = 0;
};

}  // namespace zelvora

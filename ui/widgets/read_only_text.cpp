// SPDX-License-Identifier: MIT
#include "ui/widgets/read_only_text.h"

#include <QAccessible>

#include <algorithm>

namespace zelvora {

// Serves reads by offset from what shownText returns at that moment, and reports changes to that
// text. Nothing is stored here, so an offset taken before a change may point at another character
// after it. For the same reason notifyTextChanged gets both the old and the new text from its
// caller.
void ReadOnlyText::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString ReadOnlyText::text(int startOffset, int endOffset) const
{
    const QString all = shownText();
    const auto size = static_cast<int>(all.size());
    const int start = std::clamp(startOffset, 0, size);
    // With start as the lower bound the length is never negative: for "Raise", (2, -1) gives "ise"
    // and (4, 2) gives an empty string.
    const int end = endOffset == -1 ? size : std::clamp(endOffset, start, size);
    return all.mid(start, end - start);
}

int ReadOnlyText::characterCount() const
{
    return static_cast<int>(shownText().size());
}

QString ReadOnlyText::attributes(int, int* startOffset, int* endOffset) const
{
    // One run without attributes over the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void ReadOnlyText::notifyTextChanged(QAccessibleInterface* iface, const QString& before,
                                     const QString& after, bool nameIsText)
{
    if (iface == nullptr)
        return;
    if (nameIsText) {
        QAccessibleEvent name(iface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
    }
    qsizetype common = 0;
    while (common < before.size() && common < after.size() && before[common] == after[common])
        ++common;
    // From "Pot 10" to "Pot 25" the first 4 characters agree, so "10" is told as removed and "25"
    // as inserted at offset 4. A shared ending is not trimmed.
    QAccessibleTextUpdateEvent text(iface, static_cast<int>(common), before.mid(common),
                                    after.mid(common));
    QAccessible::updateAccessibility(&text);
}

}  // namespace zelvora

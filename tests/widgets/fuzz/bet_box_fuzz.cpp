// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as the bet box's text, through parse and clamp.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "ui/widgets/bet_box.h"

namespace {

using zelvora::BetBox;

[[noreturn]] void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "bet box invariant broken: %s\ntext (UTF-16 units):", what);
    for (QChar c : text)
        std::fprintf(stderr, " %04x", c.unicode());
    std::fprintf(stderr, "\n");
    std::abort();
}

// An independent reading of a whole number: blanks, one optional sign, ASCII digits, and
// saturation decided by the count of significant digits rather than by arithmetic.
std::optional<int> reference(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == u'-';
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    std::string digits;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (!digits.empty() || c != u'0')
            digits.push_back(static_cast<char>(c));
    }
    if (digits.size() > 18)
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    long long v = digits.empty() ? 0 : std::stoll(digits);
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

void check(const QString& text)
{
    const std::optional<int> whole = BetBox::parseWholeNumber(text);
    const int value = BetBox::parseValue(text);
    const QString clamped = BetBox::clampedText(text);

    if (whole != reference(text))
        fail("parseWholeNumber differs from the reference reading", text);
    if (value != whole.value_or(BetBox::Minimum))
        fail("parseValue is not the whole number or 1", text);
    if (BetBox::clampedText(clamped) != clamped)
        fail("clampedText is not idempotent", text);
    if (whole) {
        const int shown = BetBox::parseValue(clamped);
        if (shown < BetBox::Minimum || shown > BetBox::Maximum)
            fail("a clamped whole number reads outside 1..100", text);
        const bool inRange = *whole >= BetBox::Minimum && *whole <= BetBox::Maximum;
        if (inRange && clamped != text)
            fail("a whole number in range was changed", text);
        if (!inRange
            && clamped
                != QString::number(*whole < BetBox::Minimum ? BetBox::Minimum : BetBox::Maximum))
            fail("a whole number out of range did not become the nearer bound", text);
    } else if (clamped != text) {
        fail("a text that is no whole number was changed", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The same bytes both as UTF-8 (what typing and pasting produce) and as raw UTF-16 code
    // units (which reach lone surrogates and every other unit directly).
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    check(QString::fromStdU16String(units));
    return 0;
}

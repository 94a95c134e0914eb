// SPDX-License-Identifier: MIT
#include "help/help_protocol.h"

#include <QtEndian>

#include <cstdint>

namespace zelvora {

namespace {

void appendCount(QByteArray& out, qsizetype count)
{
    char bytes[4];
    // The count is written in a fixed byte order whatever the machine's own, so 300 goes out as 00
    // 00 01 2C.
    qToBigEndian(static_cast<std::uint32_t>(count), bytes);
    out.append(bytes, 4);
}

std::uint32_t readCount(const char* bytes)
{
    return qFromBigEndian<std::uint32_t>(bytes);
}

}  // namespace

QByteArray HelpProtocol::encode(const QStringList& fields)
{
    QByteArray body;
    for (const QString& field : fields) {
        // The prefix counts UTF-8 bytes, not QString characters: "é" is one character but is sent
        // with a count of 2.
        const QByteArray utf8 = field.toUtf8();
        appendCount(body, utf8.size());
        body.append(utf8);
    }
    // The body is built first because its size must precede it: the single field "ok" makes a
    // 6-byte body and a 10-byte frame.
    QByteArray frame;
    appendCount(frame, body.size());
    frame.append(body);
    return frame;
}

// Unless the result is Frame, buffer and fields are left as they were, so after Incomplete the
// caller can append more bytes and call again.
HelpProtocol::Take HelpProtocol::take(QByteArray& buffer, QStringList& fields)
{
    if (buffer.size() < 4)
        return Take::Incomplete;
    const std::uint32_t bodySize = readCount(buffer.constData());
    // Checked before waiting for the body, so an oversized count is refused at once instead of
    // letting the buffer grow towards it.
    if (bodySize > static_cast<std::uint32_t>(MaxFrameBytes))
        return Take::Malformed;
    const qsizetype total = 4 + static_cast<qsizetype>(bodySize);
    if (buffer.size() < total)
        return Take::Incomplete;

    QStringList parsed;
    qsizetype at = 4;
    // A body of zero bytes skips the loop and is a valid frame with no fields.
    while (at < total) {
        if (total - at < 4 || parsed.size() >= MaxFields)
            return Take::Malformed;
        const std::uint32_t fieldSize = readCount(buffer.constData() + at);
        at += 4;
        // A field must end inside its own frame, even when the buffer already holds bytes of the
        // next message.
        if (fieldSize > static_cast<std::uint32_t>(total - at))
            return Take::Malformed;
        const auto size = static_cast<qsizetype>(fieldSize);
        parsed.append(QString::fromUtf8(buffer.constData() + at, size));
        at += size;
    }
    // Only this frame goes; a message queued behind it moves to the front for the next call.
    buffer.remove(0, total);
    fields = parsed;
    return Take::Frame;
}

QString HelpProtocol::rectField(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

std::optional<QRect> HelpProtocol::rectFromField(const QString& field)
{
    constexpr int MostEdge = 1000000;
    constexpr int MostSide = 100000;
    const QStringList parts = field.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int figures[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        figures[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const auto [x, y, w, h] = figures;
    const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    if (!within(x, -MostEdge, MostEdge) || !within(y, -MostEdge, MostEdge)
        || !within(w, 1, MostSide) || !within(h, 1, MostSide))
        return std::nullopt;
    return QRect(x, y, w, h);
}

// With the verb and file ahead of these, MaxFields of 8 leaves room for four keepClear rectangles.
QStringList HelpProtocol::placeFields(const GameWindowPlace& place)
{
    QStringList fields{rectField(place.frame), rectField(place.client)};
    for (const QRect& part : place.keepClear)
        fields << rectField(part);
    return fields;
}

std::optional<GameWindowPlace> HelpProtocol::placeFromFields(const QStringList& fields)
{
    if (fields.size() < 2)
        return std::nullopt;
    QList<QRect> rects;
    for (const QString& field : fields) {
        const auto rect = rectFromField(field);
        if (!rect)
            return std::nullopt;
        rects << *rect;
    }
    // With just two rectangles, mid(2) is empty and so is keepClear.
    return GameWindowPlace{rects[0], rects[1], rects.mid(2)};
}

}  // namespace zelvora

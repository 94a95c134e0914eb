// SPDX-License-Identifier: MIT
#include "sound/wav_file.h"

#include <QtEndian>

#include <cstdint>

#include "platform/document_locator.h"

namespace zelvora {

namespace {

// The caller must make sure four bytes exist at the offset, as the raw pointer read checks no
// bounds.
std::uint32_t le32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(b.constData() + at);
}

std::uint16_t le16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(b.constData() + at);
}

}  // namespace

// Walks the chunks from offset 12 up to the first data chunk, then divides its length by the byte
// rate from the format chunk.
std::optional<int> WavFile::durationMs(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::uint32_t byteRate = 0;
    std::optional<std::uint64_t> dataBytes;
    qsizetype at = 12;
    // Chunks are walked with 64-bit arithmetic so no size field can overflow the position.
    while (bytes.size() - at >= 8) {
        const QByteArray id = bytes.mid(at, 4);
        const std::uint64_t size = le32(bytes, at + 4);
        const qsizetype body = at + 8;
        const std::uint64_t available = static_cast<std::uint64_t>(bytes.size() - body);
        if (id == "fmt ") {
            // Sixteen bytes present cover both field reads below, which end at body + 12.
            if (size < 16 || size > available)
                return std::nullopt;
            const std::uint16_t format = le16(bytes, body);
            // PCM, IEEE float and the extensible wrapper all keep the data uncompressed.
            if (format != 1 && format != 3 && format != 0xFFFE)
                return std::nullopt;
            byteRate = le32(bytes, body + 8);
        } else if (id == "data") {
            // A truncated file plays what it holds.
            dataBytes = size < available ? size : available;
            break;
        }
        // Odd-sized chunks are followed by a pad byte: body 20 with size 5 gives 26, not 25.
        const std::uint64_t next = static_cast<std::uint64_t>(body) + size + (size & 1u);
        if (next > static_cast<std::uint64_t>(bytes.size()))
            return std::nullopt;
        at = static_cast<qsizetype>(next);
    }
    // The walk stops at the data chunk, so a format chunk placed after it leaves the rate zero,
    // which must not reach the division.
    if (byteRate == 0 || !dataBytes)
        return std::nullopt;
    // Adding byteRate - 1 rounds up: 1001 bytes at 8000 per second are 125.125 ms, giving 126.
    const std::uint64_t ms = (*dataBytes * 1000u + byteRate - 1) / byteRate;
    // The one-day cap, 86400000, also keeps the cast to int in range.
    if (ms > 24ull * 3600 * 1000)
        return std::nullopt;
    return static_cast<int>(ms);
}

std::optional<int> WavFile::fileDurationMs(const QString& path)
{
    const auto bytes = DocumentLocator::read(path);
    if (!bytes)
        return std::nullopt;
    return durationMs(*bytes);
}

}  // namespace zelvora

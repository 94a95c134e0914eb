// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelvora {

// What the game needs to know of a RIFF/WAVE file without decoding it: how long it plays.
class WavFile {
public:
    // The playing time in milliseconds (rounded up) of the PCM data in a WAVE file's bytes;
    // nothing when they are not a well-formed WAVE file.
    static std::optional<int> durationMs(const QByteArray& bytes);
    static std::optional<int> fileDurationMs(const QString& path);
};

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvora {

// Where the game's window is on the screen, as the game tells its viewer, in the screen's
// device-independent pixels.
struct GameWindowPlace {
    // The window with its title bar and borders.
    QRect frame;
    // The window's own area inside them.
    QRect client;
    // What of the window the viewer should leave in sight, most needed first: the viewer gives
    // up the last first, and the first never while it can be readable beside it.
    QList<QRect> keepClear;

    friend bool operator==(const GameWindowPlace&, const GameWindowPlace&) = default;
};

// How the game and its help viewer talk, over the viewer's standard input and output. A
// message is a list of text fields; on the wire it is a 32-bit big-endian byte count followed by
// that many bytes, each field again prefixed by its own byte count. Nothing in a field (blanks,
// newlines, quotes) can end it early, so no file name can split one request into two.
class HelpProtocol {
public:
    // Requests: verb, current help file, then the verb's own argument if it has one.
    static constexpr const char* Contents = "contents";
    static constexpr const char* Command = "command";
    static constexpr const char* Context = "context";
    static constexpr const char* Quit = "quit";
    // Where the game's window is, before a request that may open the viewer: its frame, its
    // client area and what to keep clear, each a rectField.
    static constexpr const char* Place = "place";
    // Answers: one field.
    static constexpr const char* Ok = "ok";
    static constexpr const char* Failed = "failed";

    // Far above any real request; a larger count is a broken peer.
    static constexpr qsizetype MaxFrameBytes = 64 * 1024;
    static constexpr int MaxFields = 8;

    enum class Take { Incomplete, Frame, Malformed };

    static QByteArray encode(const QStringList& fields);
    // Removes one whole message from the front of buffer into fields when one is there.
    static Take take(QByteArray& buffer, QStringList& fields);

    // A rectangle as a field, "x,y,width,height"; read back only when every figure is a whole
    // number of sane size (an edge within a million pixels, a side of 1 to 100,000).
    static QString rectField(const QRect& rect);
    static std::optional<QRect> rectFromField(const QString& field);

    // The place request's fields after the file, and back; nothing when any is not sane.
    static QStringList placeFields(const GameWindowPlace& place);
    static std::optional<GameWindowPlace> placeFromFields(const QStringList& fields);
};

}  // namespace zelvora

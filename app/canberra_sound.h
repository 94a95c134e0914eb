// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

#include "document_locator.h"

struct ca_context;

namespace zelvora {

// The game's two sounds through libcanberra, on one context for the life of the game: the
// default beep (the theme's "bell" event, queued) and the win sound (played to its end).
// Without a sound server or device every call returns at once and nothing is printed.
class CanberraSound {
public:
    static constexpr const char* WinSoundFile = "K-Ching.wav";
    static constexpr const char* BeepEventId = "bell";
    // Added to the sound's own length before the wait gives up: room for the server's start-up
    // and buffering, which can delay the end by a second or more.
    static constexpr int FinishMarginMs = 2000;
    // The wait for the default sound, whose length we cannot read (the theme's bell is short).
    static constexpr int DefaultSoundWaitMs = 3000;

    explicit CanberraSound(
        DocumentLocator locator = DocumentLocator(DocumentLocator::defaultDirectories()));
    ~CanberraSound();
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    // Queues the default beep and returns at once.
    void systemBeep();
    // Plays K-Ching.wav (the default sound when it cannot be found or played) and returns
    // when the server reports it finished, or at the latest when its length plus a margin
    // has passed.
    void playWinSound();

private:
    enum : std::uint32_t { BeepId = 1, FirstWinId = 2 };

    static void finishedCallback(ca_context* context, std::uint32_t id, int error, void* self);
    // Plays and waits; false when the play could not even start.
    bool playAndWait(const QString& file, int waitMs);
    void forget(std::uint32_t id);

    DocumentLocator locator_;
    ca_context* context_ = nullptr;
    std::mutex mutex_;
    std::condition_variable finishedSignal_;
    // Plays whose finish is still awaited; the callback takes an id out.
    std::set<std::uint32_t> waiting_;
    std::uint32_t nextId_ = FirstWinId;
};

}  // namespace zelvora

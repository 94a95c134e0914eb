// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "document_locator.h"
#include "sound_thread.h"

namespace zelvora {

// The game's two sounds: the default beep (the sound theme's bell) and the win sound
// (K-Ching.wav, played to its end). Canberra runs on a sound thread of its own, started at the
// first sound, so a sound server that hangs holds that thread and never the caller's: the beep
// is handed over and returns at once, and the win sound waits for the thread's answer only up
// to its bound. A sound server that misses the bound once is given up for the rest of the run:
// every later call returns at once. Without a sound server or device every call returns at
// once; nothing is ever printed. Called from one thread (the window's).
class CanberraSound {
public:
    static constexpr const char* WinSoundFile = "K-Ching.wav";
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
    // Plays K-Ching.wav (the default sound when it cannot be found or played) and returns when
    // it has ended, or at the latest when its length plus FinishMarginMs have passed since the
    // call (DefaultSoundWaitMs for the default sound); a sound server that has not answered by
    // then is given up.
    void playWinSound();
    // Whether the sound server missed its bound, so that every call now returns at once.
    bool givenUp() const { return givenUp_; }

private:
    // The sound thread, started at the first sound; nullptr before it and once given up.
    SoundThread* thread();

    DocumentLocator locator_;
    std::unique_ptr<SoundThread> thread_;
    bool givenUp_ = false;
};

}  // namespace zelvora

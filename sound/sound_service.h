// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/document_locator.h"
#include "sound/sound_thread.h"

namespace zelvora {

// The game's two sounds: the default beep (the sound theme's bell) and the win sound
// (K-Ching.wav, played to its end). Canberra runs on a sound thread of its own, started at the
// first sound, so a sound server that hangs holds that thread and never the caller's: the beep
// is handed over and returns at once, and the win sound waits for the thread's answer only up
// to its bound. A sound thread held past that bound by a server that stopped answering is left
// to end by itself; a new one, with a new connection, is started at the first sound after
// SoundThread::RetryIntervalMs once the old one has ended (the server answered at last, or went
// away), and until then every call returns at once. A server that went away is tried again in
// the same way by the sound thread itself, so sounds come back when the server does. Without a
// sound server or device every call returns at once; nothing is ever printed. Called from one
// thread (the window's).
class SoundService {
public:
    static constexpr const char* WinSoundFile = "K-Ching.wav";
    // Added to the sound's own length before the wait gives up: room for the server's start-up
    // and buffering, which can delay the end by a second or more.
    static constexpr int FinishMarginMs = 2000;
    // The wait for the default sound, whose length we cannot read (the theme's bell is short).
    static constexpr int DefaultSoundWaitMs = 3000;

    explicit SoundService(
        DocumentLocator locator = DocumentLocator(DocumentLocator::defaultDirectories()),
        SoundThread::Now now = &SoundThread::Clock::now);
    ~SoundService();
    SoundService(const SoundService&) = delete;
    SoundService& operator=(const SoundService&) = delete;

    // Queues the default beep and returns at once.
    void systemBeep();
    // Plays K-Ching.wav (the default sound when it cannot be found or played) and returns when
    // it has ended, or at the latest when its length plus FinishMarginMs have passed since the
    // call (DefaultSoundWaitMs for the default sound); a sound thread that has not answered by
    // then is left behind. The wait is made of idle's slices when one is set.
    void playWinSound();
    void setIdle(SoundThread::Idle idle) { idle_ = std::move(idle); }

private:
    // The sound thread, started at the first sound; nullptr while a thread left behind has not
    // ended or the time to the next attempt has not passed.
    SoundThread* thread();

    DocumentLocator locator_;
    SoundThread::Now now_;
    SoundThread::Idle idle_;
    std::unique_ptr<SoundThread> thread_;
    // The thread that missed its bound, kept until it has ended, and the time from which a
    // new one may be started.
    std::unique_ptr<SoundThread> leftBehind_;
    std::optional<SoundThread::Clock::time_point> nextTry_;
};

}  // namespace zelvora

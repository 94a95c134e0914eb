// SPDX-License-Identifier: MIT
#include "sound/sound_service.h"

#include <QFile>

#include <string>
#include <utility>

#include "sound/wav_file.h"

namespace zelvora {

SoundService::SoundService(DocumentLocator locator, SoundThread::Now now)
    : locator_(std::move(locator)), now_(std::move(now))
{}

SoundService::~SoundService() = default;

SoundThread* SoundService::thread()
{
    // Not at construction: a game that never makes a sound never loads the sound backend,
    // and the window shows sooner.
    if (thread_)
        return thread_.get();
    if (leftBehind_) {
        // One thread held by a hung server at a time: a new one would only hang beside it.
        if (!leftBehind_->ended())
            return nullptr;
        leftBehind_.reset();
    }
    if (nextTry_ && now_() < *nextTry_)
        return nullptr;
    nextTry_.reset();
    thread_ = std::make_unique<SoundThread>(now_);
    return thread_.get();
}

void SoundService::systemBeep()
{
    if (SoundThread* sound = thread())
        sound->beep();
}

void SoundService::playWinSound()
{
    // The bound counts from here, whatever is still queued before the sound.
    const auto called = SoundThread::Clock::now();
    SoundThread* sound = thread();
    if (!sound)
        return;
    std::string file;
    int boundMs = DefaultSoundWaitMs;
    if (const auto path = locator_.resolve(QLatin1String(WinSoundFile))) {
        if (const auto length = WavFile::fileDurationMs(*path)) {
            file = QFile::encodeName(*path).toStdString();
            boundMs = *length + FinishMarginMs;
        }
    }
    if (sound->playToEnd(file, called + std::chrono::milliseconds(boundMs), idle_))
        return;
    // The thread is still held by the server; it is left to end by itself.
    sound->abandon();
    leftBehind_ = std::move(thread_);
    nextTry_ = now_() + std::chrono::milliseconds(SoundThread::RetryIntervalMs);
}

}  // namespace zelvora

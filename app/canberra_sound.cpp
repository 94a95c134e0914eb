// SPDX-License-Identifier: MIT
#include "canberra_sound.h"

#include <QFile>

#include <canberra.h>

#include <chrono>
#include <utility>

#include "wav_file.h"

namespace zelvora {

CanberraSound::CanberraSound(DocumentLocator locator) : locator_(std::move(locator))
{
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Zelvora", CA_PROP_APPLICATION_ID,
                            "io.github.zelvora.Zelvora", CA_PROP_APPLICATION_ICON_NAME, "zelvora",
                            nullptr);
    // Not opened here: opening loads the sound backend and connects to the server, which the
    // first play does by itself, so a game that never makes a sound never pays for it and the
    // window shows sooner.
}

CanberraSound::~CanberraSound()
{
    // Destroying the context ends every callback before this object's members go.
    if (context_)
        ca_context_destroy(context_);
}

void CanberraSound::systemBeep()
{
    if (!context_)
        return;
    ca_context_play(context_, BeepId, CA_PROP_EVENT_ID, BeepEventId, CA_PROP_EVENT_DESCRIPTION,
                    "Beep", nullptr);
}

void CanberraSound::playWinSound()
{
    if (!context_)
        return;
    const auto path = locator_.resolve(QLatin1String(WinSoundFile));
    if (path) {
        if (const auto length = WavFile::fileDurationMs(*path)) {
            if (playAndWait(*path, *length + FinishMarginMs))
                return;
        }
    }
    // Like the platform's PlaySound: what cannot be played is replaced by the default sound.
    playAndWait({}, DefaultSoundWaitMs);
}

bool CanberraSound::playAndWait(const QString& file, int waitMs)
{
    std::uint32_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        if (nextId_ < FirstWinId)
            nextId_ = FirstWinId;
        waiting_.insert(id);
    }
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS) {
        forget(id);
        return false;
    }
    if (file.isEmpty()) {
        ca_proplist_sets(props, CA_PROP_EVENT_ID, BeepEventId);
    } else {
        ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, QFile::encodeName(file).constData());
        ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
    }
    ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, "Win");
    const int started =
        ca_context_play_full(context_, id, props, &CanberraSound::finishedCallback, this);
    ca_proplist_destroy(props);
    if (started != CA_SUCCESS) {
        forget(id);
        return false;
    }

    std::unique_lock lock(mutex_);
    finishedSignal_.wait_for(lock, std::chrono::milliseconds(waitMs),
                             [&] { return waiting_.count(id) == 0; });
    // Not cancelled when the wait runs out: a sound the server started late still plays out.
    waiting_.erase(id);
    return true;
}

void CanberraSound::forget(std::uint32_t id)
{
    std::lock_guard lock(mutex_);
    waiting_.erase(id);
}

void CanberraSound::finishedCallback(ca_context*, std::uint32_t id, int, void* self)
{
    auto* sound = static_cast<CanberraSound*>(self);
    {
        std::lock_guard lock(sound->mutex_);
        sound->waiting_.erase(id);
    }
    sound->finishedSignal_.notify_all();
}

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#include "sound/canberra_sound.h"

#include <canberra.h>
#include <utility>

namespace zelvora {

// Starts sounds on one canberra context and reports how they went. open() hands back an object
// only once the context is connected, so the other methods need no check for that. play() stores a
// fresh id, and finishedPlay(), called on canberra's thread, compares its id with the stored one
// to drop the end of a superseded play. Immediate and final result codes both go through
// outcome().
CanberraSound::CanberraSound(ca_context* context, Finished finished)
    : context_(context), finished_(std::move(finished))
{}

std::unique_ptr<CanberraSound> CanberraSound::open(Finished finished)
{
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return nullptr;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Zelvora", CA_PROP_APPLICATION_ID,
                            "io.github.zelvora.Zelvora", CA_PROP_APPLICATION_ICON_NAME, "zelvora",
                            nullptr);
    if (ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<CanberraSound>(new CanberraSound(context, std::move(finished)));
}

CanberraSound::~CanberraSound()
{
    ca_context_destroy(context_);
}

CanberraSound::Outcome CanberraSound::beep()
{
    return outcome(ca_context_play(context_, 0, CA_PROP_EVENT_ID, BeepEventId,
                                   CA_PROP_EVENT_DESCRIPTION, "Beep", nullptr));
}

CanberraSound::Outcome CanberraSound::play(const std::string& file)
{
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS)
        return Outcome::Unplayable;
    if (file.empty()) {
        ca_proplist_sets(props, CA_PROP_EVENT_ID, BeepEventId);
    } else {
        ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, file.c_str());
        ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
    }
    ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, "Win");
    // Zero belongs to the beeps, so the count skips it when it wraps: after 4294967295 comes 1.
    const std::uint32_t id = latestId_ + 1 == 0 ? 1 : latestId_ + 1;
    // Stored before the start: a play that ended at once would otherwise look superseded in
    // finishedPlay() and its end would be lost.
    latestId_ = id;
    const int started = ca_context_play_full(context_, id, props, &finishedPlay, this);
    // The list stays ours whether or not the play started.
    ca_proplist_destroy(props);
    return outcome(started);
}

CanberraSound::Outcome CanberraSound::outcome(int error)
{
    switch (error) {
    case CA_SUCCESS: return Outcome::Played;
    case CA_ERROR_STATE:
    case CA_ERROR_NODRIVER:
    case CA_ERROR_DESTROYED:
    case CA_ERROR_NOTAVAILABLE:
    case CA_ERROR_IO:
    case CA_ERROR_FORKED:
    case CA_ERROR_DISCONNECTED: return Outcome::ServerLost;
    default: return Outcome::Unplayable;
    }
}

void CanberraSound::finishedPlay(ca_context*, std::uint32_t id, int error, void* sound)
{
    auto* self = static_cast<CanberraSound*>(sound);
    if (id == self->latestId_)
        self->finished_(outcome(error));
}

}  // namespace zelvora

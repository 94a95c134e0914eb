// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct ca_context;

namespace zelvora {

// A libcanberra context connected to the sound server, and every canberra call the game makes.
// One thread makes all the calls: canberra forbids destroying a context while another thread
// is inside a call on it.
class CanberraSound {
public:
    // What became of a sound. A server that went away is told apart from a sound that cannot be
    // found or read: canberra's own reconnection does not find a server restarted at the
    // address it was given, so a new context is the way back.
    enum class Outcome { Played, Unplayable, ServerLost };
    // Told the outcome of the latest play() at its end, from canberra's own thread, perhaps
    // before play() has returned.
    using Finished = std::function<void(Outcome)>;

    static constexpr const char* BeepEventId = "bell";

    // A context with the game's name, connected to the sound server; nullptr when none can be
    // reached.
    static std::unique_ptr<CanberraSound> open(Finished finished);
    // Ends the plays still going, and their callbacks.
    ~CanberraSound();
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    // Starts the sound theme's bell and returns at once.
    Outcome beep();
    // Starts the sound file (the bell when file is empty), whose end goes to finished; Played
    // when it has started.
    Outcome play(const std::string& file);

private:
    CanberraSound(ca_context* context, Finished finished);
    static Outcome outcome(int error);
    static void finishedPlay(ca_context* context, std::uint32_t id, int error, void* sound);

    ca_context* const context_;
    const Finished finished_;
    // The beeps share id 0; each play gets its own, and only the latest one's end is told.
    std::atomic<std::uint32_t> latestId_{0};
};

}  // namespace zelvora

// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

struct ca_context;

namespace zelvora {

// libcanberra on a thread of its own. The one context is created there and opened by its first
// sound, and every canberra call is made there, in the order the sounds were asked for. A sound
// server that hangs holds only this thread: callers wait for its answer, never for canberra,
// and only as long as they choose.
class SoundThread {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr const char* BeepEventId = "bell";
    // How long destruction waits for the thread to close its context; a thread still held by
    // a hung server after that is left to finish by itself.
    static constexpr int ShutdownWaitMs = 500;

    // Starts the thread; the context waits for the first sound.
    SoundThread();
    // Ends the thread. One that has missed an answer, or is still inside canberra when
    // ShutdownWaitMs have passed, is not waited for: it closes its context and ends as soon as
    // the server lets it go (at once when the process ends first).
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    // Queues the default beep and returns at once. A beep asked for while another still waits
    // to start is the same sound at the same moment, so it is not queued twice.
    void beep();
    // Plays the sound file (the default beep when file is empty or cannot be played) after
    // what is queued, and waits until it has ended or until deadline. False when the thread
    // has not answered by then.
    bool playToEnd(const std::string& file, Clock::time_point deadline);

private:
    struct State;
    struct Job;

    static void run(std::shared_ptr<State> state);
    static void play(State& state, ca_context* context, const Job& job);
    // Plays the file (the default beep when empty) with a finish callback and waits for the
    // finish; false when it could not start.
    static bool playAndWait(State& state, ca_context* context, const std::string& file);
    static void finished(ca_context* context, std::uint32_t id, int error, void* state);

    // Shared with the thread, which keeps it alive when it outlives this object.
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace zelvora

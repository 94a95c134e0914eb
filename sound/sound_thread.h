// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "sound/canberra_sound.h"

namespace zelvora {

// A CanberraSound on a thread of its own. It is opened there by the first sound, and every
// call on it is made there, in the order the sounds were asked for. A sound server that hangs
// holds only this thread: callers wait for its answer, never for canberra, and only as long as
// they choose. A context whose server went away is closed, and a new one is opened at the next
// sound, at most one attempt per RetryIntervalMs.
class SoundThread {
public:
    using Clock = std::chrono::steady_clock;
    // Where the time between attempts is read; tests turn it by hand.
    using Now = std::function<Clock::time_point()>;
    // How a caller that must stay responsive waits a slice of ms milliseconds; without one the
    // calling thread blocks.
    using Idle = std::function<void(int ms)>;

    // How long destruction waits for the thread to close its context, counted from the start
    // of the sound it is inside, if any; a thread still held by a hung server after that is
    // left to finish by itself.
    static constexpr int ShutdownWaitMs = 500;
    // The least time between two attempts to reach a sound server: one that is gone costs a
    // failed connection at most this often, and one that has come back is heard this soon.
    static constexpr int RetryIntervalMs = 3000;
    // The slice an Idle waits between two looks at whether the sound has ended.
    static constexpr int IdleSliceMs = 5;

    // Starts the thread; the context waits for the first sound.
    explicit SoundThread(Now now = &Clock::now);
    // Ends the thread. One that has missed an answer, or is still inside canberra
    // ShutdownWaitMs after it went in (or after this call, when it is not inside), is not waited
    // for: it closes its context and ends as soon as the server lets it go (at once when the
    // process ends first).
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    // Queues the default beep and returns at once. A beep asked for while another still waits
    // to start is the same sound at the same moment, so it is not queued twice.
    void beep();
    // Plays the sound file (the default beep when file is empty or cannot be played) after
    // what is queued, and waits until it has ended or until deadline. False when the thread
    // has not answered by then. With idle, the wait is made of its slices.
    bool playToEnd(const std::string& file, Clock::time_point deadline, const Idle& idle = {});
    // Drops what is queued and has the thread close its context and end as soon as the server
    // lets it go; destruction then waits for nothing.
    void abandon();
    // Whether the thread has ended (after abandon() or destruction began).
    bool ended() const;

private:
    struct State;
    struct Job;

    static void run(std::shared_ptr<State> state);
    // False when the server went away during the sound: the context is of no more use.
    static bool play(State& state, CanberraSound& sound, const Job& job);
    // Plays the file (the default beep when empty) and waits for its end.
    static CanberraSound::Outcome playAndWait(State& state, CanberraSound& sound,
                                              const std::string& file);

    // Shared with the thread, which keeps it alive when it outlives this object.
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace zelvora

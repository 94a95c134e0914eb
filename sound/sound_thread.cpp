// SPDX-License-Identifier: MIT
#include "sound/sound_thread.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <utility>

namespace zelvora {

using Outcome = CanberraSound::Outcome;

struct SoundThread::Job {
    // A sound whose end is awaited (with its file, empty for the default beep), or the beep.
    bool toEnd = false;
    std::string file;
    std::uint64_t ticket = 0;
};

struct SoundThread::State {
    explicit State(Now clock) : now(std::move(clock)) {}
    const Now now;
    std::mutex mutex;
    // The thread waits here for work and for the end of the sound it plays.
    std::condition_variable toThread;
    // Callers wait here for the end of a sound, and destruction for the thread's end.
    std::condition_variable fromThread;
    std::deque<Job> jobs;
    std::uint64_t nextTicket = 1;
    // The last sound played to its end (or found unplayable).
    std::uint64_t answered = 0;
    // Whether the play the thread waits for has ended, and how.
    bool awaitedFinished = false;
    Outcome awaitedOutcome = Outcome::Played;
    // Set by destruction: drop what waits, close the context, end.
    bool quit = false;
    // When the thread went into the sound library for its current sound; unset between sounds.
    std::optional<Clock::time_point> busySince;
    // A caller stopped waiting for an answer; the thread is not waited for at the end.
    bool missed = false;
    bool ended = false;
};

SoundThread::SoundThread(Now now) : state_(std::make_shared<State>(std::move(now)))
{
    thread_ = std::thread(&SoundThread::run, state_);
    // Named so that a stack dump or top shows whose thread waits on the server.
    pthread_setname_np(thread_.native_handle(), "zelvora-sound");
}

SoundThread::~SoundThread()
{
    bool ended = false;
    {
        std::unique_lock lock(state_->mutex);
        state_->quit = true;
        state_->toThread.notify_all();
        if (state_->missed) {
            ended = state_->ended;
        } else {
            // Counted from the call's start: a thread held longer is not waited for again.
            const auto bound = state_->busySince.value_or(Clock::now())
                + std::chrono::milliseconds(ShutdownWaitMs);
            ended = state_->fromThread.wait_until(lock, bound, [&] { return state_->ended; });
        }
    }
    // A thread stuck in canberra cannot be interrupted: it keeps the state and the context,
    // closes the context and ends when the server lets it go.
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

void SoundThread::abandon()
{
    std::lock_guard lock(state_->mutex);
    state_->quit = true;
    state_->missed = true;
    state_->jobs.clear();
    state_->toThread.notify_all();
}

bool SoundThread::ended() const
{
    std::lock_guard lock(state_->mutex);
    return state_->ended;
}

void SoundThread::beep()
{
    std::lock_guard lock(state_->mutex);
    if (!state_->jobs.empty() && !state_->jobs.back().toEnd)
        return;
    state_->jobs.push_back({});
    state_->toThread.notify_all();
}

bool SoundThread::playToEnd(const std::string& file, Clock::time_point deadline, const Idle& idle)
{
    std::unique_lock lock(state_->mutex);
    const std::uint64_t ticket = state_->nextTicket++;
    state_->jobs.push_back({true, file, ticket});
    state_->toThread.notify_all();
    const auto ended = [&] { return state_->answered >= ticket; };
    if (!idle) {
        if (state_->fromThread.wait_until(lock, deadline, ended))
            return true;
    } else {
        while (!ended() && Clock::now() < deadline) {
            lock.unlock();
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            idle(static_cast<int>(std::clamp<long long>(left.count(), 1, IdleSliceMs)));
            lock.lock();
        }
        if (ended())
            return true;
    }
    state_->missed = true;
    return false;
}

void SoundThread::run(std::shared_ptr<State> state)
{
    const auto finished = [raw = state.get()](Outcome outcome) {
        std::lock_guard lock(raw->mutex);
        raw->awaitedFinished = true;
        raw->awaitedOutcome = outcome;
        raw->toThread.notify_all();
    };
    std::unique_ptr<CanberraSound> sound;
    bool tried = false;
    Clock::time_point lastTry;
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->toThread.wait(lock, [&] { return state->quit || !state->jobs.empty(); });
        if (state->quit)
            break;
        const Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        state->busySince = Clock::now();
        lock.unlock();
        // The sounds asked for before the next attempt is due are dropped, not held back.
        if (!sound
            && (!tried || state->now() - lastTry >= std::chrono::milliseconds(RetryIntervalMs))) {
            tried = true;
            lastTry = state->now();
            sound = CanberraSound::open(finished);
        }
        if (sound && !play(*state, *sound, job))
            sound.reset();
        lock.lock();
        state->busySince.reset();
        if (job.toEnd) {
            state->answered = job.ticket;
            state->fromThread.notify_all();
        }
    }
    lock.unlock();
    // Here, not by the destructor: canberra forbids destroying a context while another thread
    // is inside a call on it.
    sound.reset();
    lock.lock();
    state->ended = true;
    state->fromThread.notify_all();
}

bool SoundThread::play(State& state, CanberraSound& sound, const Job& job)
{
    if (!job.toEnd)
        return sound.beep() != Outcome::ServerLost;
    // Like the platform's PlaySound: what cannot be played is replaced by the default sound.
    Outcome outcome = job.file.empty() ? Outcome::Unplayable : playAndWait(state, sound, job.file);
    if (outcome == Outcome::Unplayable)
        outcome = playAndWait(state, sound, {});
    return outcome != Outcome::ServerLost;
}

Outcome SoundThread::playAndWait(State& state, CanberraSound& sound, const std::string& file)
{
    std::unique_lock lock(state.mutex);
    // Before the play: its end may be told before play() returns.
    state.awaitedFinished = false;
    lock.unlock();
    const Outcome started = sound.play(file);
    if (started != Outcome::Played)
        return started;
    lock.lock();
    // A thread left behind waits for the server's answer all the same: its end is what tells
    // the caller the server lets go again. Ending at once would let a new thread hang on a
    // server that still answers nothing.
    state.toThread.wait(lock,
                        [&] { return state.awaitedFinished || (state.quit && !state.missed); });
    // A play cut short by the end is no fault of the server's.
    return state.awaitedFinished ? state.awaitedOutcome : Outcome::Played;
}

}  // namespace zelvora

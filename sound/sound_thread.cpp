// SPDX-License-Identifier: MIT
#include "sound/sound_thread.h"

#include <algorithm>

#include <canberra.h>
#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace zelvora {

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
    // The play whose finish the thread waits for, and whether it has come.
    std::uint32_t awaitedId = 0;
    bool awaitedFinished = false;
    std::uint32_t nextId = 1;
    // The error the awaited play finished with.
    int awaitedError = CA_SUCCESS;
    // Set by destruction: drop what waits, close the context, end.
    bool quit = false;
    // A caller stopped waiting for an answer; the thread is not waited for at the end.
    bool missed = false;
    bool ended = false;
};

namespace {

// Event ids of the plays: the beeps share one, each play to the end gets its own.
constexpr std::uint32_t BeepId = 0;

// A context connected to the sound server, or nullptr when none can be reached.
ca_context* openContext()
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
    return context;
}

// Errors that say the connection to the server is lost, as against a sound that cannot be
// found or read. Canberra's own reconnection does not find a server restarted at the address
// it was given, so a new context is the way back.
bool serverLost(int error)
{
    switch (error) {
    case CA_ERROR_STATE:
    case CA_ERROR_NODRIVER:
    case CA_ERROR_DESTROYED:
    case CA_ERROR_NOTAVAILABLE:
    case CA_ERROR_IO:
    case CA_ERROR_FORKED:
    case CA_ERROR_DISCONNECTED: return true;
    default: return false;
    }
}

}  // namespace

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
            ended = state_->fromThread.wait_for(lock, std::chrono::milliseconds(ShutdownWaitMs),
                                                [&] { return state_->ended; });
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
    ca_context* context = nullptr;
    bool tried = false;
    Clock::time_point lastTry;
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->toThread.wait(lock, [&] { return state->quit || !state->jobs.empty(); });
        if (state->quit)
            break;
        const Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        lock.unlock();
        // The sounds asked for before the next attempt is due are dropped, not held back.
        if (!context
            && (!tried || state->now() - lastTry >= std::chrono::milliseconds(RetryIntervalMs))) {
            tried = true;
            lastTry = state->now();
            context = openContext();
        }
        if (context && !play(*state, context, job)) {
            ca_context_destroy(context);
            context = nullptr;
        }
        lock.lock();
        if (job.toEnd) {
            state->answered = job.ticket;
            state->fromThread.notify_all();
        }
    }
    lock.unlock();
    // Here, not by the destructor: canberra forbids destroying a context while another thread
    // is inside a call on it. Destroying ends the plays still going and their callbacks.
    if (context)
        ca_context_destroy(context);
    lock.lock();
    state->ended = true;
    state->fromThread.notify_all();
}

bool SoundThread::play(State& state, ca_context* context, const Job& job)
{
    if (!job.toEnd) {
        return !serverLost(ca_context_play(context, BeepId, CA_PROP_EVENT_ID, BeepEventId,
                                           CA_PROP_EVENT_DESCRIPTION, "Beep", nullptr));
    }
    // Like the platform's PlaySound: what cannot be played is replaced by the default sound.
    int error = job.file.empty() ? CA_ERROR_NOTFOUND : playAndWait(state, context, job.file);
    if (error != CA_SUCCESS && !serverLost(error))
        error = playAndWait(state, context, {});
    return !serverLost(error);
}

int SoundThread::playAndWait(State& state, ca_context* context, const std::string& file)
{
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS)
        return CA_ERROR_OOM;
    if (file.empty()) {
        ca_proplist_sets(props, CA_PROP_EVENT_ID, BeepEventId);
    } else {
        ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, file.c_str());
        ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
    }
    ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, "Win");
    std::unique_lock lock(state.mutex);
    const std::uint32_t id = state.nextId++;
    if (state.nextId == BeepId)
        state.nextId = BeepId + 1;
    state.awaitedId = id;
    state.awaitedFinished = false;
    state.awaitedError = CA_SUCCESS;
    lock.unlock();
    // The callback may come from canberra's own thread before this call has returned.
    const int started = ca_context_play_full(context, id, props, &SoundThread::finished, &state);
    ca_proplist_destroy(props);
    if (started != CA_SUCCESS)
        return started;
    lock.lock();
    // A thread left behind waits for the server's answer all the same: its end is what tells
    // the caller the server lets go again. Ending at once would let a new thread hang on a
    // server that still answers nothing.
    state.toThread.wait(lock,
                        [&] { return state.awaitedFinished || (state.quit && !state.missed); });
    // A play cut short by the end is no fault of the server's.
    return state.awaitedFinished ? state.awaitedError : CA_SUCCESS;
}

void SoundThread::finished(ca_context*, std::uint32_t id, int error, void* opaque)
{
    auto* state = static_cast<State*>(opaque);
    std::lock_guard lock(state->mutex);
    if (id == state->awaitedId) {
        state->awaitedFinished = true;
        state->awaitedError = error;
        state->toThread.notify_all();
    }
}

}  // namespace zelvora

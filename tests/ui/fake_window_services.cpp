// SPDX-License-Identifier: MIT
#include "tests/ui/fake_window_services.h"

#include <QCoreApplication>

#include <algorithm>

namespace zelvora {

void FakeWindowServices::record(std::string line)
{
    // The probe runs before the line is stored, so a probe that reads calls() does not see the
    // current call yet. An empty result adds no trailing space.
    if (probe_) {
        const std::string extra = probe_();
        if (!extra.empty())
            line += " " + extra;
    }
    calls_.push_back(std::move(line));
}

void FakeWindowServices::systemBeep()
{
    record("beep");
}

void FakeWindowServices::playWinSound()
{
    record("winSound");
}

void FakeWindowServices::showHelpFile(const QString& fileName)
{
    record("help " + fileName.toStdString());
}

void FakeWindowServices::showHelpContext(int contextId)
{
    record("helpContext " + std::to_string(contextId));
}

void FakeWindowServices::quitHelp()
{
    record("quitHelp");
}

void FakeWindowServices::pause(int ms)
{
    record("pause " + std::to_string(ms));
}

void FakeWindowServices::processMessages()
{
    // Counting comes before the lookup, so the first call finds actions under 1; those set for 0
    // or a pump already passed never run.
    ++pumps_;
    record("pump");
    // Take the actions out first: one of them may schedule more.
    const auto it = actions_.find(pumps_);
    if (it != actions_.end()) {
        // Running from a local list keeps the loop valid when an action calls atPump, even for
        // this same pump number.
        const std::vector<std::function<void()>> now = std::move(it->second);
        actions_.erase(it);
        for (const auto& action : now)
            action();
    }
    QCoreApplication::processEvents();
}

void FakeWindowServices::showMessage(const QString& text)
{
    record("message " + text.toStdString());
}

std::uint32_t FakeWindowServices::clockSeed()
{
    record("clockSeed");
    return seed;
}

void FakeWindowServices::atPump(int pump, std::function<void()> action)
{
    // Actions sharing a pump run in the order they were added.
    actions_[pump].push_back(std::move(action));
}

int FakeWindowServices::count(const std::string& line) const
{
    // Probe text counts too: "pump" does not match "pump locked".
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), line));
}

}  // namespace zelvora

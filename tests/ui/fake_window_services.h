// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/window_services.h"

namespace zelvora {

// Records every call in order, as one line each ("pause 400", "pump", "beep", "winSound",
// "help Zelvora.hlp", "helpContext 0", "quitHelp", "message <text>", "clockSeed"). Pauses
// return at once; processMessages really processes Qt's pending events and can run scripted
// actions at chosen pump points, so a whole paced draw runs in milliseconds on the real code path.
class FakeWindowServices : public WindowServices {
public:
    static constexpr std::uint32_t DefaultSeed = 49530250;

    void systemBeep() override;
    void playWinSound() override;
    void showHelpFile(const QString& fileName) override;
    void showHelpContext(int contextId) override;
    void quitHelp() override;
    void pause(int ms) override;
    void processMessages() override;
    void showMessage(const QString& text) override;
    std::uint32_t clockSeed() override;

    // Runs action inside the pump-th call of processMessages (counted from 1), before the
    // pending events are processed, as if the player had acted during the pause before it.
    void atPump(int pump, std::function<void()> action);
    // Called on every recorded call; its text is appended to that call's line.
    void setProbe(std::function<std::string()> probe) { probe_ = std::move(probe); }

    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // How many recorded lines are exactly line.
    int count(const std::string& line) const;
    int pumps() const { return pumps_; }

    std::uint32_t seed = DefaultSeed;

private:
    void record(std::string line);

    std::vector<std::string> calls_;
    std::map<int, std::vector<std::function<void()>>> actions_;
    std::function<std::string()> probe_;
    int pumps_ = 0;
};

}  // namespace zelvora

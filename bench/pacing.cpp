// SPDX-License-Identifier: MIT
// bench_pacing: how closely a real draw keeps its pace. The real window and the real desktop
// services (a pause that serves assistive technology but no input, Qt's event processing per
// pump, canberra for the beeps); a thin layer in between only reads the clock around each call,
// so the reveal can be told apart from the win pause and the win sound that follow it.
//
//   bench_pacing [--fast-draws N] [--slow-draws N]
//
// The fast runs set the slider to 1 (40 pauses of 1 ms; the slider's rule unticks Sound); the
// slow runs leave a fresh window's slider untouched (40 pauses of 400 ms, Sound ticked). Unless
// QT_QPA_PLATFORM is set it runs offscreen. Sound goes to a private, empty XDG_RUNTIME_DIR with
// PULSE_SERVER pointing at a socket that does not exist, so canberra finds no server, the
// case in which a beep must not hold the draw up; BENCH_PACING_KEEP_SOUND=1 keeps the caller's
// sound environment instead (bench/pacing_sound.py points it at a private PulseAudio server,
// running and then stopped).
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QSlider>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_services.h"
#include "ui/game_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Forwards every call to the real services and notes when it started and ended.
class TimedServices : public zelvora::WindowServices {
public:
    enum class Kind { Pause, Pump, Beep, WinSound, Other };
    struct Call {
        Kind kind;
        int ms;
        Clock::time_point start;
        Clock::time_point end;
    };

    explicit TimedServices(zelvora::WindowServices& real) : real_(real) {}

    void systemBeep() override
    {
        timed(
            Kind::Beep, 0, [this] { real_.systemBeep(); });
    }
    void playWinSound() override
    {
        timed(
            Kind::WinSound, 0, [this] { real_.playWinSound(); });
    }
    void showHelpFile(const QString& fileName) override { real_.showHelpFile(fileName); }
    void showHelpContext(int contextId) override { real_.showHelpContext(contextId); }
    void quitHelp() override { real_.quitHelp(); }
    void pause(int ms) override
    {
        timed(
            Kind::Pause, ms, [this, ms] { real_.pause(ms); });
    }
    void processMessages() override
    {
        timed(
            Kind::Pump, 0, [this] { real_.processMessages(); });
    }
    void showMessage(const QString& text) override { real_.showMessage(text); }
    std::uint32_t clockSeed() override { return real_.clockSeed(); }

    std::vector<Call> calls;

private:
    void timed(Kind kind, int ms, const std::function<void()>& call)
    {
        const auto start = Clock::now();
        call();
        calls.push_back({kind, ms, start, Clock::now()});
    }

    zelvora::WindowServices& real_;
};

// One draw's times, in milliseconds.
struct Draw {
    double reveal = 0;  // Play pressed to the end of the last reveal step (its pump or beep)
    double total = 0;  // Play pressed to the handler's return
    double nominal = 0;  // the 40 pauses as asked for
    double slept = 0;  // the 40 pauses as they took
    double pumps = 0;  // the 40 pumps
    double beeps = 0;
    int beepCount = 0;
    std::vector<double> eachBeep;
    double winPause = -1;  // -1: no win
    double winSound = 0;
    int totalWin = 0;

    double overheadPerStep() const { return (reveal - nominal) / zelvora::DrawCount; }
};

Draw playOne(zelvora::GameWindow& form, const zelvora::GameState& game, TimedServices& timed)
{
    timed.calls.clear();
    const std::int32_t before = game.stake();
    const auto start = Clock::now();
    form.onPlayClicked();
    const auto end = Clock::now();

    Draw d;
    d.total = msBetween(start, end);
    int pumps = 0;
    Clock::time_point revealEnd = start;
    for (const auto& c : timed.calls) {
        const bool inReveal = pumps < 2 * zelvora::DrawCount || c.kind == TimedServices::Kind::Beep;
        if (c.kind == TimedServices::Kind::Pause && inReveal) {
            d.nominal += c.ms;
            d.slept += msBetween(c.start, c.end);
        } else if (c.kind == TimedServices::Kind::Pause) {
            d.winPause = msBetween(c.start, c.end);
        } else if (c.kind == TimedServices::Kind::Pump) {
            ++pumps;
            d.pumps += msBetween(c.start, c.end);
        } else if (c.kind == TimedServices::Kind::Beep) {
            ++d.beepCount;
            d.beeps += msBetween(c.start, c.end);
            d.eachBeep.push_back(msBetween(c.start, c.end));
        } else if (c.kind == TimedServices::Kind::WinSound) {
            d.winSound = msBetween(c.start, c.end);
        }
        if (inReveal && c.kind != TimedServices::Kind::WinSound)
            revealEnd = c.end;
    }
    d.reveal = msBetween(start, revealEnd);
    // The window bets 1 on Game 1 alone, so the charge is 1.
    d.totalWin = game.stake() - before + 1;
    return d;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int argNumber(int argc, char** argv, const char* name, int fallback, int least)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::max(least, std::atoi(argv[i + 1]));
    return fallback;
}

// Emptied and removed again at the end; left alone when the caller's environment is kept.
char runtimeDir[] = "/tmp/zelvora-pacing-XXXXXX";

bool keepSound()
{
    const char* keep = std::getenv("BENCH_PACING_KEEP_SOUND");
    return keep != nullptr && std::strcmp(keep, "1") == 0;
}

void prepareEnvironment()
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (keepSound())
        return;
    if (mkdtemp(runtimeDir) == nullptr) {
        std::perror("bench_pacing: mkdtemp");
        std::exit(1);
    }
    setenv("XDG_RUNTIME_DIR", runtimeDir, 1);
    const std::string nowhere = std::string("unix:") + runtimeDir + "/no-server";
    setenv("PULSE_SERVER", nowhere.c_str(), 1);
}

// A window with five picks on Game 1, shown and painted, ready for Play.
std::unique_ptr<zelvora::GameWindow> makeWindow(zelvora::GameState& game, TimedServices& timed)
{
    auto form = std::make_unique<zelvora::GameWindow>(game, timed);
    form->show();
    for (int n : {7, 19, 33, 52, 68})
        form->onCellClicked(n);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    return form;
}

void printDraw(const char* what, const Draw& d)
{
    std::printf(
        "  %-6s reveal %9.2f ms (pauses asked %7.0f, slept %9.2f; pumps %7.3f; %2d beeps %7.3f)  "
        "overhead/step %.3f ms",
        what, d.reveal, d.nominal, d.slept, d.pumps, d.beepCount, d.beeps, d.overheadPerStep());
    if (d.winPause >= 0) {
        std::printf("  won %d: win pause %.2f ms, win sound %.2f ms", d.totalWin, d.winPause,
                    d.winSound);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const int fastDraws = argNumber(argc, argv, "--fast-draws", 20, 1);
    const int slowDraws = argNumber(argc, argv, "--slow-draws", 1, 0);
    prepareEnvironment();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);

    zelvora::DesktopServices real(QStringLiteral("Bench_pacing"),
                                  QCoreApplication::applicationDirPath());
    TimedServices timed(real);
    constexpr int Steps = zelvora::DrawCount;

    std::printf("bench_pacing: platform %s, sound environment %s\n",
                qPrintable(QApplication::platformName()),
                keepSound() ? "the caller's" : "private, no server");

    {
        zelvora::GameState game;
        auto form = makeWindow(game, timed);
        real.setMainWindow(form.get());
        form->findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(1);
        // One draw first, not counted: the first paint of the locked board loads what it needs.
        const Draw warmUp = playOne(*form, game, timed);
        // Every win sound of the fast draws, in the order played, the one not counted too.
        std::vector<double> winSounds;
        if (warmUp.winPause >= 0)
            winSounds.push_back(warmUp.winSound);
        std::vector<double> overhead;
        std::vector<double> pumps;
        std::vector<double> oversleep;
        std::vector<double> rest;
        std::printf(
            "fast: slider at 1 (reveal delay %d ms, Sound %s), %d draws after one not counted\n",
            game.revealDelayMs(), game.soundOn() ? "ticked" : "unticked", fastDraws);
        for (int i = 0; i < fastDraws; ++i) {
            const Draw d = playOne(*form, game, timed);
            if (d.winPause >= 0)
                winSounds.push_back(d.winSound);
            overhead.push_back(d.overheadPerStep());
            pumps.push_back(d.pumps / Steps);
            oversleep.push_back((d.slept - d.nominal) / Steps);
            rest.push_back(overhead.back() - oversleep.back() - pumps.back());
            if (i < 3 || i == fastDraws - 1)
                printDraw(("#" + std::to_string(i + 1)).c_str(), d);
        }
        const double med = median(overhead);
        std::printf("  overhead per reveal step: median %.3f ms, min %.3f, max %.3f (limit 0.5 ms: "
                    "%s, x%.2f of it)\n",
                    med, *std::min_element(overhead.begin(), overhead.end()),
                    *std::max_element(overhead.begin(), overhead.end()),
                    med < 0.5 ? "reached" : "NOT reached", med / 0.5);
        std::printf(
            "    of which per step: the two sleeps over their 1 ms %.3f ms, the two pumps %.3f ms, "
            "the rest %.3f ms\n",
            median(oversleep), median(pumps), median(rest));

        // The same with Sound ticked again: 20 beeps a draw.
        form->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        std::vector<double> withSound;
        std::vector<double> beeps;
        for (int i = 0; i < fastDraws; ++i) {
            const Draw d = playOne(*form, game, timed);
            withSound.push_back(d.overheadPerStep());
            beeps.insert(beeps.end(), d.eachBeep.begin(), d.eachBeep.end());
            if (d.winPause >= 0)
                winSounds.push_back(d.winSound);
        }
        const Draw last = playOne(*form, game, timed);
        std::printf("  with Sound ticked: overhead per step median %.3f ms (x%.2f of unticked); "
                    "the last draw's "
                    "%d beeps took %.3f ms in all\n",
                    median(withSound), median(withSound) / med, last.beepCount, last.beeps);
        if (!beeps.empty()) {
            std::sort(beeps.begin(), beeps.end());
            std::printf("  each beep on the window's thread: median %.1f us, 90th percentile "
                        "%.1f us, max %.1f us (%zu beeps)\n",
                        median(beeps) * 1000, beeps[beeps.size() * 9 / 10] * 1000,
                        beeps.back() * 1000, beeps.size());
        }
        if (!winSounds.empty()) {
            std::printf("  win sounds of the fast draws, in order:");
            for (double ms : winSounds)
                std::printf(" %.1f", ms);
            std::printf(" ms\n");
        }
    }

    for (int i = 0; i < slowDraws; ++i) {
        // A fresh window: the slider never moved, so the reveal delay is the starting 400 ms.
        zelvora::GameState game;
        auto form = makeWindow(game, timed);
        real.setMainWindow(form.get());
        if (i == 0) {
            std::printf("slow: slider untouched (reveal delay %d ms, Sound %s), %d draw(s) of 40 "
                        "pauses = %.0f s\n",
                        game.revealDelayMs(), game.soundOn() ? "ticked" : "unticked", slowDraws,
                        40 * game.revealDelayMs() / 1000.0);
        }
        const Draw d = playOne(*form, game, timed);
        printDraw(("#" + std::to_string(i + 1)).c_str(), d);
        const double off = (d.reveal / d.nominal - 1) * 100;
        std::printf(
            "  reveal %.3f s against %.3f s: %+.3f %% (limit 1 %%: %s); Play to return %.3f s\n",
            d.reveal / 1000, d.nominal / 1000, off, off < 1 && off > -1 ? "within" : "NOT within",
            d.total / 1000);
    }
    if (!keepSound())
        QDir(QString::fromLocal8Bit(runtimeDir)).removeRecursively();
    return 0;
}

// SPDX-License-Identifier: MIT
// bench_launch: starts a program on the current X display and measures it from outside, the
// way a user would notice it: the time from process start to the first paint of its first
// mapped top-level window (seen through the X Damage extension), how often its threads wake up
// while it is left alone, and its peak resident memory. Prints one JSON object on stdout.
//
//   bench_launch [--settle-ms N] [--idle-s N] [--timeout-s N] -- PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Launches a child program and times it through two sources: X events from the root window and the
// child's state from the kernel. Main subscribes to the events before forking, then runs one event
// pump three times with different stop conditions: until the first paint, through a settling
// period, and through an optional idle period bracketed by two context-switch readings. The pump
// also reaps the child if it ends early, and the flag it sets decides whether the process may
// still be signalled or waited for. Any failure ends with exit code 2 and no JSON.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "bench_launch: %s\n", message.c_str());
    std::exit(2);
}

// An idle time of 0 skips the wake-up count. The command stays null until "--" is parsed, and
// parse returns only once it is set.
struct Options {
    int settleMs = 500;
    int idleS = 0;
    int timeoutS = 30;
    char** command = nullptr;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances the loop's own index, so the value is consumed and not read as the next option.
        auto value = [&]() {
            if (i + 1 >= argc)
                fail("missing value after " + arg);
            return std::atoi(argv[++i]);
        };
        if (arg == "--settle-ms")
            o.settleMs = value();
        else if (arg == "--idle-s")
            o.idleS = value();
        else if (arg == "--timeout-s")
            o.timeoutS = value();
        else if (arg == "--") {
            if (i + 1 >= argc)
                fail("no program given");
            // Points into argv itself, which ends with a null pointer, so the rest of the line can
            // go to execvp without copying.
            o.command = argv + i + 1;
            return o;
        } else
            fail("unknown option " + arg);
    }
    fail("usage: bench_launch [--settle-ms N] [--idle-s N] [--timeout-s N] -- PROGRAM [ARGS...]");
}

// Voluntary plus involuntary context switches of every thread of the process.
long contextSwitches(pid_t pid, int* threads)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return -1;
    long total = 0;
    *threads = 0;
    // Each entry under task is one thread, and names starting with a dot are the directory links.
    // Threads that have ended no longer contribute their counts.
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream status(dir + "/" + e->d_name + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0
                || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
        ++*threads;
    }
    closedir(d);
    return total;
}

bool intersects(const XRectangle& r, int x, int y, int w, int h)
{
    // Edges are half-open, so rectangles that merely touch don't overlap: one covering x 0 to 9
    // misses a window starting at x = 10.
    return r.x < x + w && x < r.x + r.width && r.y < y + h && y < r.y + r.height;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the X display (is DISPLAY set?)");
    // Keeps the started program from inheriting this X connection across exec.
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError))
        fail("the X server has no DAMAGE extension");

    // Everything drawn on screen is reported against the root window, children included, so no
    // window can paint before we watch it.
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    const Damage rootDamage = XDamageCreate(display, root, XDamageReportRawRectangles);
    // Waits until the server has processed the event selection and the damage request, so both are
    // in force before the child exists.
    XSync(display, False);

    // Taken before the fork, so process creation and exec count towards the measured times.
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        execvp(options.command[0], options.command);
        std::fprintf(stderr, "bench_launch: cannot run %s: %s\n", options.command[0],
                     std::strerror(errno));
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent. The parent then sees an exit before any paint.
        _exit(127);
    }

    std::optional<Window> window;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    // Negative means not seen yet; the paint time is also the stop condition of the first pump.
    double mappedMs = -1, paintMs = -1;
    const double timeoutMs = options.timeoutS * 1000.0;
    bool exited = false;
    int status = 0;
    rusage usage{};

    // Waits up to `ms` for X events, handling them; stops early once `until` holds.
    auto pump = [&](double ms, auto until) {
        const Clock::time_point begin = Clock::now();
        while (!until()) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                // Only the first qualifying window is kept. Override-redirect windows, such as
                // menus and tooltips, bypass the window manager and are passed over, as are
                // windows under 50 pixels either way.
                if (event.type == MapNotify && !window && !event.xmap.override_redirect
                    && event.xmap.event == root) {
                    XWindowAttributes a;
                    if (XGetWindowAttributes(display, event.xmap.window, &a) && a.width >= 50
                        && a.height >= 50) {
                        window = event.xmap.window;
                        // The window is a child of the root, so its position is in the same
                        // coordinates as the damage rectangles.
                        wx = a.x, wy = a.y, ww = a.width, wh = a.height;
                        mappedMs = msSince(start);
                    }
                } else if (event.type == damageEvent + XDamageNotify) {
                    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
                    // Damage counts only after the window is known and only where it touches it,
                    // so drawing elsewhere on the screen isn't taken for the first paint.
                    if (window && paintMs < 0 && intersects(d.area, wx, wy, ww, wh))
                        paintMs = msSince(start);
                }
            }
            if (until())
                break;
            // Polls without blocking. Once the child is reaped its pid must not be waited for
            // again, hence the flag.
            if (!exited && wait4(pid, &status, WNOHANG, &usage) == pid)
                exited = true;
            if (exited)
                return;
            const double left =
                ms - std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            if (left <= 0)
                return;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // Sleeps at most 10 ms at a time, because the child's exit raises no event on this
            // descriptor. Near the deadline the extra 1 rounds up: 0.4 ms left becomes a 1 ms
            // wait, not a busy loop of zero waits.
            poll(&fd, 1, static_cast<int>(left < 10 ? left + 1 : 10));
        }
    };

    pump(timeoutMs, [&] { return paintMs >= 0; });
    if (paintMs < 0) {
        // A child that is still running is killed and reaped, so a timeout leaves no process
        // behind.
        if (!exited)
            kill(pid, SIGKILL), wait4(pid, &status, 0, &usage);
        fail(exited ? "the program exited before painting a window"
                    : "no window painted within the timeout");
    }
    // Painting is no longer of interest, so damage reports stop before the quiet periods begin.
    XDamageDestroy(display, rootDamage);
    XSync(display, False);

    // The condition never holds, so this runs for the full time unless the child exits, keeping
    // late start-up work out of the idle count.
    pump(options.settleMs, [] { return false; });
    long idleSwitches = -1;
    int threads = 0;
    if (options.idleS > 0 && !exited) {
        const long before = contextSwitches(pid, &threads);
        pump(options.idleS * 1000.0, [] { return false; });
        const long after = contextSwitches(pid, &threads);
        // A reading of -1 means the task directory could not be opened; the result then stays -1
        // instead of a false difference.
        if (before >= 0 && after >= 0)
            idleSwitches = after - before;
    }
    // Checked before signalling, since the pid of a reaped child may already belong to another
    // process.
    if (exited)
        fail("the program exited while it was being measured");

    kill(pid, SIGTERM);
    // The blocking wait also fills in the resource usage, from which the peak memory is printed;
    // Linux gives it in KiB.
    wait4(pid, &status, 0, &usage);

    std::printf("{\"mapped_ms\": %.2f, \"first_paint_ms\": %.2f, \"width\": %d, \"height\": %d, "
                "\"max_rss_kib\": %ld, \"idle_switches\": %ld, \"threads\": %d}\n",
                mappedMs, paintMs, ww, wh, usage.ru_maxrss, idleSwitches, threads);
    XCloseDisplay(display);
    return 0;
}

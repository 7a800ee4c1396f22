// The windowed frame of level 12 with the autopilot driving, at 1280 × 720 under X (a
// display of its own from Xvfb when there is none), at every quality level: wall time
// per frame (median, 95th and 99th percentile), frames a second, draws and triangles
// per frame, the process's CPU time per frame and heap allocations per steady frame, and
// the median and 95th percentile as shares of the frame budget (16.7 and 25 ms).
//
// Each configuration runs in a child process of its own, pinned to the first cores it may
// use with llvmpipe's threads set as llvmpipe sets them on a machine of that many cores
// (LP_NUM_THREADS), as on a phone-class machine: every level on two cores, and the lowest
// on one. The game runs on the fixed frame time, so every run and every checkout draws the
// same frames. "Medium", level 1, is where a game starts.
//
//   bench_window_frame                 the table of every configuration
//   bench_window_frame QUALITY CORES   one configuration (what the children run)
//
// Either makes a display of its own from Xvfb when there is none. BENCH_WINDOW_FRAMES sets
// the frames measured (default 600), BENCH_WINDOW_WARMUP those before (default 600: the
// car drives from the tenth second on); BENCH_TRACE_ALLOCATIONS prints where each
// allocation of a measured frame comes from. BENCH_WINDOW_SHOTS=DIR keeps a screenshot of
// every 60th measured frame there (qQUALITY-FRAME.png), the same frames on every checkout,
// to compare pictures before and after a change; BENCH_WINDOW_DUMP=FILE writes each measured
// frame's number, wall time in ms and draws, to see what the slow ones have in common;
// BENCH_RENDER_SCALE=S draws the scene at S of the window's resolution (the render-scale setting).

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ComponentRegistry.h"
#include "autopilot/Autopilot.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "support/AllocationCounter.h"

extern char** environ;

namespace {

struct Config {
    int quality;
    int cores;
};
constexpr Config kConfigs[] = {{0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}};
/// The frame budget a window keeps to (60 frames a second, a slow frame at most 40 a second):
/// the last two columns are the frame times over it, at most 1 when a level keeps to it.
constexpr double kBudgetP50Ms = 16.7, kBudgetP95Ms = 25.0;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

/// llvmpipe's rasterizer threads for `cores` cores: one a core, and none on a single core, where
/// it draws on the calling thread. That is what llvmpipe picks by itself, and on one core it is
/// more than a choice: a rasterizer thread there shares the core with the game's, and Mesa 22.3's
/// llvmpipe lets the game's thread free a finished batch's fence while the rasterizer, taken off
/// the core in the middle of signalling it, still writes to it; the heap is then corrupt and the
/// run dies in malloc or free about one time in ten.
int rasterizerThreads(int cores) { return cores > 1 ? cores : 0; }

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

/// Keeps the first `cores` of the cores this process may run on.
bool pinToCores(int cores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int c = 0; c < CPU_SETSIZE && taken < cores; ++c)
        if (CPU_ISSET(c, &allowed)) {
            CPU_SET(c, &chosen);
            ++taken;
        }
    return taken == cores && sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

double percentile(std::vector<double> sorted, double p) {
    std::sort(sorted.begin(), sorted.end());
    auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

/// One configuration in this process: prints one row of the table.
int runOne(int quality, int cores) {
    if (!pinToCores(cores)) {
        std::printf("%-8s %5d  cannot keep to %d cores here\n", "", cores, cores);
        return 1;
    }
    if (!engine::Window::hasDisplay()) {
        std::printf("no display\n");
        return 1;
    }
    const int measured = envInt("BENCH_WINDOW_FRAMES", 600);
    const int warmUp = envInt("BENCH_WINDOW_WARMUP", 600);
    app::registerGameComponents();
    const std::filesystem::path prefs = std::filesystem::temp_directory_path() /
                                        ("highway-bench-window-" + std::to_string(getpid()) + ".sqlite");
    std::filesystem::remove(prefs);
    engine::Prefs::open(prefs);
    int code = 0;
    {
        engine::EngineConfig config;
        config.headless = false;
        config.sound = false;
        engine::Engine engine(config);
        engine::Window::setSize(1280, 720);
        engine::Window::setVsync(false);
        engine::Quality::setLevel(quality);
        if (const char* scale = std::getenv("BENCH_RENDER_SCALE")) engine::Quality::setRenderScale(std::atof(scale));
        if (!engine::Window::isDrawing() || !engine.loadScene(12)) {
            std::printf("level 12 did not open in a window\n");
            code = 1;
        } else {
            engine::createObject("Autopilot").addComponent<autopilot::Autopilot>();
            engine.runFrames(warmUp);
            std::vector<double> ms;
            ms.reserve(static_cast<size_t>(measured));
            double draws = 0, triangles = 0;
            FILE* dump = std::getenv("BENCH_WINDOW_DUMP") ? std::fopen(std::getenv("BENCH_WINDOW_DUMP"), "w") : nullptr;
            const char* shots = std::getenv("BENCH_WINDOW_SHOTS");  // its frames allocate and take longer
            const long long allocationsBefore = benchsupport::allocationCount.load();
            benchsupport::traceAllocations = std::getenv("BENCH_TRACE_ALLOCATIONS") != nullptr;
            const double cpuBefore = processCpuMs();
            auto last = std::chrono::steady_clock::now();
            for (int i = 0; i < measured; ++i) {
                if (shots && i % 60 == 0)
                    engine::Window::requestScreenshot(std::string(shots) + "/q" + std::to_string(quality) + "-" +
                                                      std::to_string(i) + ".png");
                engine.runFrame();
                const auto now = std::chrono::steady_clock::now();
                ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                if (dump) std::fprintf(dump, "%d %.2f %d\n", i, ms.back(), engine::RenderStats::last().drawCalls);
                draws += engine::RenderStats::last().drawCalls;
                triangles += engine::RenderStats::last().triangles;
            }
            benchsupport::traceAllocations = false;
            if (dump) std::fclose(dump);
            const double cpu = (processCpuMs() - cpuBefore) / measured;
            const double allocations = static_cast<double>(benchsupport::allocationCount.load() - allocationsBefore) /
                                       measured;
            double mean = 0;
            for (double v : ms) mean += v;
            mean /= static_cast<double>(ms.size());
            const double p50 = percentile(ms, 0.5), p95 = percentile(ms, 0.95);
            std::printf("%-8s %5d %7.1f %7.1f %7.1f %7.1f %7.0f %9.0f %8.1f %7.2f %7.2f %7.2f\n",
                        engine::Quality::levels()[size_t(quality)].name.c_str(), cores, p50, p95,
                        percentile(ms, 0.99), 1000.0 / mean, draws / measured, triangles / measured, cpu, allocations,
                        p50 / kBudgetP50Ms, p95 / kBudgetP95Ms);
        }
    }
    engine::Prefs::close();
    std::filesystem::remove(prefs);
    return code;
}

/// Starts a private Xvfb and points DISPLAY at it; its process id, or 0.
pid_t startXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the display number comes back, on its own pipe: a run that dies leaves no Xvfb
    // holding the output of whoever reads this one's.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) {
        close(fds[0]);
        return 0;
    }
    char buf[32] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    setenv("DISPLAY", (":" + std::to_string(std::atoi(buf))).c_str(), 1);
    return pid;
}

int runAll(const char* self) {
    pid_t xvfb = 0;
    if (!engine::Window::hasDisplay()) {
        xvfb = startXvfb();
        if (!xvfb || !engine::Window::hasDisplay()) {
            std::printf("bench_window_frame: skipped: no display, and no Xvfb to make one (apt-get install xvfb)\n");
            if (xvfb) kill(xvfb, SIGTERM);
            return 0;
        }
    }
    std::printf("level 12, autopilot, 1280x720 window, %d frames after %d; wall time per frame in ms\n",
                envInt("BENCH_WINDOW_FRAMES", 600), envInt("BENCH_WINDOW_WARMUP", 600));
    std::printf("%-8s %5s %7s %7s %7s %7s %7s %9s %8s %7s %7s %7s\n", "quality", "cores", "p50", "p95", "p99", "fps",
                "draws", "triangles", "cpu_ms", "allocs", "p50/bud", "p95/bud");
    std::fflush(stdout);
    int code = 0;
    for (const Config& c : kConfigs) {
        const std::string threads = std::to_string(rasterizerThreads(c.cores));
        setenv("LP_NUM_THREADS", threads.c_str(), 1);
        std::string q = std::to_string(c.quality), n = std::to_string(c.cores);
        std::string exe = self;
        char* argv[] = {exe.data(), q.data(), n.data(), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) {
            std::printf("cannot start a run\n");
            code = 1;
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) code = 1;
        std::fflush(stdout);
    }
    if (xvfb) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return runAll(argv[0]);
    const int quality = std::atoi(argv[1]), cores = std::atoi(argv[2]);
    if (quality < 0 || quality >= static_cast<int>(engine::Quality::levels().size()) || cores < 1) {
        std::printf("usage: bench_window_frame [QUALITY 0-%zu CORES]\n", engine::Quality::levels().size() - 1);
        return 2;
    }
    pid_t xvfb = 0;
    if (!engine::Window::hasDisplay()) xvfb = startXvfb();
    // Run by hand, llvmpipe's threads keep to the cores as in the table.
    setenv("LP_NUM_THREADS", std::to_string(rasterizerThreads(cores)).c_str(), 0);
    const int code = runOne(quality, cores);
    if (xvfb) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return code;
}

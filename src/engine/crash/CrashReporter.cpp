/*
 * Writes crash and error reports as text files in a folder beside the saved preferences. Reports
 * asked for by the game are built and written on the spot. A fatal signal leaves no room for that,
 * so its path and header lie ready in fixed buffers that the handler only copies out. Both kinds
 * draw on one shared state, where setContext keeps named lines. Signals are caught from install
 * onwards, and from then on each setContext rebuilds the ready header.
 */
#include "platform/crash.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct ReporterState {
    std::map<std::string, std::string> context;
    bool testHooks = false;
    // Made ready before any signal comes: a signal handler may only write what exists.
    char fatalPath[1024] = {};
    char fatalHeader[4096] = {};
    bool installed = false;
};

// Built on first use, so setContext works before install, and install has it built before a
// handler can ask for it.
ReporterState& reporter() {
    static ReporterState s;
    return s;
}

std::string stamp(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

/// What every report says about the game at the moment it is written.
std::string describeGame() {
    std::ostringstream out;
    for (const auto& [key, value] : reporter().context) out << key << ": " << value << "\n";
    if (Engine::exists()) {
        out << "scene: " << Scenes::activeIndex() << " (" << Scenes::activeName() << ")\n";
        out << "frame: " << Time::frameCount() << "\n";
        out << "game seconds: " << Time::time() << "\n";
    }
    return out.str();
}

std::string writeReport(const char* kind, std::string_view message) {
    const std::string folder = CrashReporter::folder();
    const std::string text = std::string("Highway ") + kind + " report\ntime: " + stamp("%Y-%m-%dT%H:%M:%SZ") +
                             "\n" + describeGame() + "message: " + std::string(message) + "\n";
    if (folder.empty()) {
        logLine("Crash reporter: ", kind, " (no saved-game folder, so no report file): ", message);
        return {};
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string base = std::string(kind) + "-" + stamp("%Y%m%d-%H%M%S");
    fs::path path = fs::path(folder) / (base + ".txt");
    // Two reports of one kind in the same second would share a name, so the second gets -2 and the
    // third -3. A failed check counts as not existing and ends the search.
    for (int n = 2; fs::exists(path, ec); ++n) path = fs::path(folder) / (base + "-" + std::to_string(n) + ".txt");
    OutputFile file;
    // The comma runs write first and then lets the result of commit alone decide.
    if (!file.open(path.string()) || (file.write(text), !file.commit())) {
        logLine("Crash reporter: cannot write ", path.string(), ": ", file.failure());
        return {};
    }
    logLine("Crash reporter: ", kind, " report written to ", path.string());
    return path.string();
}

// Literals that already end in a newline, so the handler can write them without building any text.
const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "segmentation fault (SIGSEGV)\n";
        case SIGABRT: return "abort (SIGABRT)\n";
        case SIGBUS: return "bus error (SIGBUS)\n";
        case SIGFPE: return "floating-point trap (SIGFPE)\n";
        case SIGILL: return "illegal instruction (SIGILL)\n";
    }
    return "fatal signal\n";
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

/// Only async-signal-safe calls: open, write, close, then the signal's own default end.
void onFatalSignal(int sig) {
    const ReporterState& s = reporter();
    // An empty path makes open fail, and then the signal just takes its default course. O_TRUNC
    // keeps only the latest crash.
    const int fd = ::open(s.fatalPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ssize_t ignored = ::write(fd, s.fatalHeader, std::strlen(s.fatalHeader));
        const char* what = signalName(sig);
        ignored = ::write(fd, "message: ", 9);
        ignored = ::write(fd, what, std::strlen(what));
        (void)ignored;
        ::close(fd);
    }
    // The default goes back first; otherwise raise would bring the signal here again instead of
    // ending the process.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

/// The fatal report's file and header, as they stand now; kept up to date as the game goes.
void prepareFatalReport() {
    ReporterState& s = reporter();
    const std::string folder = CrashReporter::folder();
    // Cleared first, so that each early return below leaves the handler with no file to open.
    s.fatalPath[0] = '\0';
    if (folder.empty()) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string path = (fs::path(folder) / "crash-last.txt").string();
    const std::string header = "Highway crash report\nstarted: " + stamp("%Y-%m-%dT%H:%M:%SZ") + "\n" + describeGame();
    if (path.size() >= sizeof s.fatalPath) return;
    std::memcpy(s.fatalPath, path.c_str(), path.size() + 1);
    // Longer headers are cut to 4095 bytes, to leave room for the terminator that the handler's
    // strlen needs.
    const size_t n = std::min(header.size(), sizeof s.fatalHeader - 1);
    std::memcpy(s.fatalHeader, header.data(), n);
    s.fatalHeader[n] = '\0';
}

}  // namespace

std::string CrashReporter::folder() {
    const fs::path saved = Prefs::path();
    return saved.empty() ? std::string() : (saved.parent_path() / "crashes").string();
}

void CrashReporter::install() {
    prepareFatalReport();
    ReporterState& s = reporter();
    // A second call only refreshes the header; the handlers go in once, after the buffers are
    // ready.
    if (s.installed) return;
    s.installed = true;
    for (int sig : kFatalSignals) std::signal(sig, onFatalSignal);
}

void CrashReporter::setContext(std::string_view key, std::string_view value) {
    reporter().context[std::string(key)] = std::string(value);
    if (reporter().installed) prepareFatalReport();
}

std::string CrashReporter::recordNonFatal(std::string_view message) { return writeReport("non-fatal", message); }

std::string CrashReporter::recordTestCrash() { return writeReport("test-crash", "a test crash, asked for by the test hook"); }

bool CrashReporter::testHooksEnabled() { return reporter().testHooks; }
void CrashReporter::enableTestHooks(bool enabled) { reporter().testHooks = enabled; }

}  // namespace engine

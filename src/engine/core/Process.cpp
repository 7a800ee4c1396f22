/*
 * Runs another program with its output going to a file, and follows it until its exit status is
 * collected. A positive pid_ means a child still to be collected; finished() polls and wait()
 * blocks, and both hand the status to reap. Destruction and move assignment first stop and wait
 * for a child they still own, so they can block. The parent's own interrupts merely set a flag
 * that interrupted() reads.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

extern char** environ;

namespace engine {

namespace {
// A handler can cut in anywhere, so it does no more than set a flag of the type meant for this.
volatile sig_atomic_t gInterrupted = 0;
void onInterrupt(int) { gInterrupted = 1; }
}  // namespace

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        stop();
        wait();
    }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        if (pid_ > 0) {
            stop();
            wait();
        }
        // The source gives up its pid, so its destructor will not stop the child that moved here.
        pid_ = std::exchange(other.pid_, -1);
        exitCode_ = other.exitCode_;
        signal_ = other.signal_;
        failure_ = std::move(other.failure_);
    }
    return *this;
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& outputPath) {
    failure_.clear();
    exitCode_ = -1;
    signal_ = 0;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must stay unchanged until the spawn
    // returns.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of standard output. Sharing that descriptor gives both streams one
    // file position, so neither overwrites the other.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: the terminal's Ctrl-C goes to the parent alone.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    // A child inherits blocked and ignored signals; clearing both lets the SIGTERM from stop()
    // reach it with its default effect.
    posix_spawnattr_setsigmask(&attributes, &none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    pid_t pid = -1;
    // `program` is used as a path, without a PATH search. The error number is the return value,
    // not errno.
    const int rc = posix_spawn(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
        failure_ = std::strerror(rc);
        pid_ = -1;
        return false;
    }
    pid_ = pid;
    return true;
}

void ChildProcess::reap(int status) {
    pid_ = -1;
    if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
}

bool ChildProcess::finished() {
    if (pid_ <= 0) return true;
    int status = 0;
    // Zero means still running. An error other than EINTR means there is no child to wait for, so
    // it counts as finished with exitCode_ still -1.
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) reap(status);
    else if (r < 0 && errno != EINTR) pid_ = -1;
    return pid_ <= 0;
}

void ChildProcess::wait() {
    while (pid_ > 0) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, 0);
        if (r == pid_) reap(status);
        else if (r < 0 && errno != EINTR) pid_ = -1;
    }
}

// Merely asks the child to end; pid_ stays set until finished() or wait() collects it.
void ChildProcess::stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
}

std::string executablePath() {
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

void catchInterrupts() {
    // Zeroed flags leave out SA_RESTART, so a signal can break a blocking call with EINTR;
    // ChildProcess::wait then simply tries again.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() { return gInterrupted != 0; }

bool errorStreamIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace engine

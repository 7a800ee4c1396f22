#pragma once
// The game's executable run as a child process, as a script or CI runs it: its exit code and
// everything it printed, stdout and stderr together.

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally (a signal, or no process at all)
    std::string output;
};

/// Runs build/highway with `args` and waits for it.
inline ProcessResult runHighway(const std::vector<std::string>& args) {
    std::vector<std::string> all = {HIGHWAY_EXECUTABLE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Under AddressSanitizer: the offscreen GL driver's loader keeps a few buffers past exit,
    // which LeakSanitizer would turn into an exit code of its own. Leaks of ours are caught
    // by the tests that run the same code in this process.
    std::vector<std::string> env;
    std::string asan = "ASAN_OPTIONS=";
    for (char** e = environ; *e; ++e) {
        if (std::string_view(*e).starts_with("ASAN_OPTIONS=")) asan = *e;
        else env.emplace_back(*e);
    }
    env.push_back(asan + ":detect_leaks=0");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int pipeFds[2];
    ProcessResult result;
    if (pipe(pipeFds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace app

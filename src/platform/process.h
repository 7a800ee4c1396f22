#pragma once
// Other programs started by this one (copies of the game running a batch), and Ctrl-C.
// Desktop only: a phone runs one game process.

#include <string>
#include <vector>

namespace engine {

/// A program running beside this one, in a process group of its own so that a Ctrl-C on
/// the terminal reaches only this process, which decides what the children do.
class ChildProcess {
public:
    ChildProcess() = default;
    /// Stops a child still running (see stop()) and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    /// Starts `program` with `args` (without the program itself), its standard output and
    /// error going to `outputPath`; false when it could not be started (see failure()).
    bool start(const std::string& program, const std::vector<std::string>& args, const std::string& outputPath);
    /// True once the child has ended; never waits.
    bool finished();
    /// Waits for the child to end.
    void wait();
    /// Asks the child to end (SIGTERM), as a shutdown does.
    void stop();
    bool running() const { return pid_ > 0; }

    /// The exit code, or -1 when it ended by a signal.
    int exitCode() const { return exitCode_; }
    /// The signal that ended it, 0 when it exited.
    int signal() const { return signal_; }
    const std::string& failure() const { return failure_; }

private:
    void reap(int status);
    int pid_ = -1;
    int exitCode_ = -1;
    int signal_ = 0;
    std::string failure_;
};

/// The path of this executable, to start copies of it.
std::string executablePath();

/// From now on Ctrl-C (SIGINT) and SIGTERM set a flag instead of ending the process.
void catchInterrupts();
/// True once an interrupt came after catchInterrupts().
bool interrupted();

/// Standard error goes to a terminal (where a progress bar can redraw itself).
bool errorStreamIsTerminal();

}  // namespace engine

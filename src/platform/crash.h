#pragma once
// The crash reporter: a report of each crash, and of each error the game survived, written
// as a text file into a "crashes" folder beside the saved game, for a player to send in
// and a developer to read. A crash is caught as the process dies of a fatal signal; the
// report then holds what was known up to that moment (the scene, the frame, the game's
// context). Without a saved-game folder (a saved game kept in memory) reports go to the
// log only.
//
// Its test calls write a test crash's report and a test non-fatal one without ending the
// game; they run only once a developer has switched the test hooks on (--crash-test-hooks).

#include <string>
#include <string_view>

namespace engine {

struct CrashReporter {
    /// Writes a report for every later fatal signal (segmentation fault, abort, bus error,
    /// floating-point and illegal-instruction traps) before the process dies of it. Call it
    /// once the saved game is open; calling it again follows a saved game opened since.
    static void install();
    /// A line of the game's own (its build, say) that every later report carries.
    static void setContext(std::string_view key, std::string_view value);

    /// Reports an error the game survived; returns the file written, empty when none was.
    static std::string recordNonFatal(std::string_view message);
    /// Reports a test crash (the game goes on); returns the file written, empty when none was.
    static std::string recordTestCrash();

    /// The test hooks may run; off unless a developer switched them on.
    static bool testHooksEnabled();
    static void enableTestHooks(bool enabled);

    /// The folder reports go to; empty while the saved game lives in memory.
    static std::string folder();
};

}  // namespace engine

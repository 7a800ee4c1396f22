// The crash reporter: reports of a test crash and of a survived error go to files beside
// the saved game, and a process that dies of a fatal signal leaves its report behind.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/crash.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace engine {
namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(CrashReporter, ReportsGoBesideTheSavedGameWithTheGamesContext) {
    testsupport::TempPrefs prefs;
    Engine engine{EngineConfig{}};
    CrashReporter::setContext("build", "test-build-7");
    EXPECT_EQ(CrashReporter::folder(), (prefs.folder() / "crashes").string());
    LogCapture log;
    const std::string crash = CrashReporter::recordTestCrash();
    const std::string error = CrashReporter::recordNonFatal("the road ran out");
    ASSERT_FALSE(crash.empty());
    ASSERT_FALSE(error.empty());
    EXPECT_NE(crash, error);
    EXPECT_EQ(std::filesystem::path(crash).parent_path(), prefs.folder() / "crashes");
    const std::string crashText = contents(crash), errorText = contents(error);
    EXPECT_NE(crashText.find("Highway test-crash report"), std::string::npos) << crashText;
    EXPECT_NE(crashText.find("build: test-build-7"), std::string::npos) << crashText;
    EXPECT_NE(crashText.find("frame: "), std::string::npos) << crashText;
    EXPECT_NE(errorText.find("Highway non-fatal report"), std::string::npos) << errorText;
    EXPECT_NE(errorText.find("message: the road ran out"), std::string::npos) << errorText;
    EXPECT_TRUE(log.contains("report written to " + crash));
    // Two reports in the same second get names of their own.
    EXPECT_NE(CrashReporter::recordNonFatal("again"), error);
}

TEST(CrashReporter, ASavedGameInMemoryHasNoFolderAndTheReportGoesToTheLog) {
    Prefs::open("");
    LogCapture log;
    EXPECT_EQ(CrashReporter::folder(), "");
    EXPECT_EQ(CrashReporter::recordNonFatal("nowhere to write"), "");
    EXPECT_TRUE(log.contains("no saved-game folder"));
    Prefs::close();
}

TEST(CrashReporter, TheTestHooksAreOffUntilSwitchedOn) {
    EXPECT_FALSE(CrashReporter::testHooksEnabled());
    CrashReporter::enableTestHooks(true);
    EXPECT_TRUE(CrashReporter::testHooksEnabled());
    CrashReporter::enableTestHooks(false);
}

TEST(CrashReporterDeathTest, AProcessThatDiesOfAFatalSignalLeavesItsReport) {
    // A fork of this process, so the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    testsupport::TempPrefs prefs;
    const std::filesystem::path report = prefs.folder() / "crashes" / "crash-last.txt";
    EXPECT_DEATH(
        {
            CrashReporter::setContext("build", "dying-build");
            CrashReporter::install();
            std::raise(SIGSEGV);
        },
        "");
    ASSERT_TRUE(std::filesystem::exists(report));
    const std::string text = contents(report.string());
    EXPECT_NE(text.find("Highway crash report"), std::string::npos) << text;
    EXPECT_NE(text.find("build: dying-build"), std::string::npos) << text;
    EXPECT_NE(text.find("segmentation fault"), std::string::npos) << text;
}

}  // namespace engine

// The files a run leaves for a script (--summary, --screenshot, --log) appear whole or not
// at all: a full disk (/dev/full stands in for one) or a path no file can be made at is an
// error naming the file, with a non-zero exit code, and leaves nothing half-written behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/HighwayProcess.h"
#include "app/RunSummary.h"

namespace app {
namespace fs = std::filesystem;

namespace {

/// An empty folder of the test's own, gone again when the test ends.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "highway-outputs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }
    /// The names of what the folder holds.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const fs::directory_entry& e : fs::directory_iterator(path_)) out.insert(e.path().filename().string());
        return out;
    }

private:
    fs::path path_;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

/// One output option on the shortest run that writes it, and how its complete file begins
/// and ends.
struct Output {
    const char* option;
    std::vector<std::string> run;
    std::string begins, ends;
};

const Output kOutputs[] = {
    {"--summary", {"--level", "1", "--seconds", "0.25"}, "{\n  \"level\": 1,", "}\n"},
    {"--screenshot", {"--level", "1", "--seconds", "0.25"}, "\x89PNG\r\n", "IEND\xae\x42\x60\x82"},  // a level run's
    {"--screenshot", {"--frames", "2"}, "\x89PNG\r\n", "IEND\xae\x42\x60\x82"},  // the last frame of a scene
    {"--log", {"--frames", "2"}, "", " game seconds\n"},
};

class OutputFiles : public ::testing::Test {
protected:
    TempFolder saves;    // the children's saved game
    TempFolder outputs;  // where they write

    ProcessResult run(const Output& o, const std::string& path) {
        std::vector<std::string> args = {"--headless", "--prefs", (saves.path() / "prefs.sqlite").string()};
        args.insert(args.end(), o.run.begin(), o.run.end());
        args.push_back(o.option);
        args.push_back(path);
        return runHighway(args);
    }
    static std::string describe(const Output& o, const std::string& path) {
        return std::string(o.option) + " " + path + " after " + o.run[0] + " " + o.run[1];
    }
};

}  // namespace

TEST_F(OutputFiles, AFullDiskOrAPathNoFileCanBeMadeAtIsAnErrorNamingTheFile) {
    ASSERT_TRUE(fs::is_character_file("/dev/full")) << "/dev/full stands in for a full disk";
    const fs::path plainFile = outputs.path() / "plain";
    writeFile(plainFile, "a file, not a folder");
    const std::string paths[] = {
        "/dev/full",
        (outputs.path() / "missing" / "out").string(),  // a folder that does not exist
        (plainFile / "out").string(),                   // a file where the folder should be
    };
    for (const Output& o : kOutputs) {
        for (const std::string& path : paths) {
            const ProcessResult r = run(o, path);
            const std::string what = describe(o, path);
            EXPECT_NE(r.exitCode, 0) << what << " printed:\n" << r.output;
            EXPECT_NE(r.exitCode, -1) << what << ": it exits, it does not crash";
            EXPECT_NE(r.output.find("highway: cannot write the"), std::string::npos) << what << " printed:\n" << r.output;
            EXPECT_NE(r.output.find(path + ": "), std::string::npos) << what << ": the message names the file";
            EXPECT_EQ(r.output.find("Screenshot written"), std::string::npos) << what;
            EXPECT_TRUE(fs::is_character_file("/dev/full")) << what << ": the device is written to, never replaced";
            if (path != "/dev/full") {
                EXPECT_FALSE(fs::exists(path)) << what;
            }
        }
    }
    EXPECT_EQ(outputs.names(), std::set<std::string>{"plain"}) << "no temporary file is left behind";
    EXPECT_EQ(readFile(plainFile), "a file, not a folder");
}

TEST_F(OutputFiles, AWrittenOutputReplacesTheEarlierFileWholeAndLeavesNothingElse) {
    for (const Output& o : kOutputs) {
        const fs::path path = outputs.path() / "output";
        writeFile(path, "from an earlier run");
        const std::string what = describe(o, path.string());
        const ProcessResult r = run(o, path.string());
        EXPECT_EQ(r.exitCode, 0) << what << " printed:\n" << r.output;
        const std::string content = readFile(path);
        EXPECT_EQ(content.rfind(o.begins, 0), 0u) << what;
        ASSERT_GE(content.size(), o.ends.size()) << what;
        EXPECT_EQ(content.substr(content.size() - o.ends.size()), o.ends) << what << ": the file is complete";
        EXPECT_EQ(outputs.names(), std::set<std::string>{"output"}) << what << ": no temporary file is left behind";
    }
}

TEST(RunSummaryFile, AWriteCutShortLeavesTheEarlierSummaryInPlace) {
    // A file-size limit stops the write part-way, as a disk that fills up would.
    TempFolder folder;
    const fs::path path = folder.path() / "run.json";
    writeFile(path, "from an earlier run");
    RunSummary summary;
    summary.level = 12;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{64, limit.rlim_max};
    auto* const oldHandler = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string failure = summary.write(path.string());
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(failure.empty()) << "a summary of more than 64 bytes cannot be written";
    EXPECT_EQ(readFile(path), "from an earlier run");
    EXPECT_EQ(folder.names(), std::set<std::string>{"run.json"}) << "no temporary file is left behind";
    // Without the limit the same summary replaces it whole.
    EXPECT_EQ(summary.write(path.string()), "");
    EXPECT_EQ(readFile(path), summary.toJson() + "\n");
}

}  // namespace app

#pragma once
// The game's log: plain lines, handed to every registered sink in order.
// Lines are never shown to the player; tests capture them with a sink.

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Writes one line to every sink. Costs one call per sink; no allocation here.
void log(std::string_view line);

/// Concatenates the arguments with operator<< and logs the result as one line.
template <class... Args>
void logLine(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    log(out.str());
}

using LogSinkId = int;
/// Adds a sink that receives every later line; returns an id for removeLogSink.
LogSinkId addLogSink(std::function<void(std::string_view)> sink);
void removeLogSink(LogSinkId id);

/// Collects lines while it lives; for tests and for the --log option.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    /// True when some line contains `text`.
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSinkId id_;
};

}  // namespace engine

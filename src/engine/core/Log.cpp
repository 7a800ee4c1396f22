/*
 * Passes a log line to the registered sinks in the order they were added. LogCapture is itself a
 * sink that collects lines from its construction to its destruction. Ids come from a rising
 * counter, so removing a sink does not free its id for another.
 */
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace engine {
namespace {

struct Sink {
    LogSinkId id;
    std::function<void(std::string_view)> write;
};

std::vector<Sink>& sinks() {
    static std::vector<Sink> list;
    return list;
}
LogSinkId lastSinkId = 0;

}  // namespace

void log(std::string_view line) {
    // Index loop: a sink may add or remove sinks while it runs.
    auto& list = sinks();
    for (size_t i = 0; i < list.size(); ++i) {
        // Copied because a sink that adds or removes sinks can move or destroy the stored function
        // while it runs.
        auto write = list[i].write;
        write(line);
    }
}

LogSinkId addLogSink(std::function<void(std::string_view)> sink) {
    sinks().push_back({++lastSinkId, std::move(sink)});
    return lastSinkId;
}

void removeLogSink(LogSinkId id) {
    std::erase_if(sinks(), [id](const Sink& s) { return s.id == id; });
}

LogCapture::LogCapture() {
    // The sink keeps this object's address, so it must be removed before the object goes away.
    id_ = addLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { removeLogSink(id_); }

bool LogCapture::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace engine

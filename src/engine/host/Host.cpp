/*
 * Connects the game to the desktop around it: opens web pages, shares text through the clipboard,
 * reads the project's link and share texts, and passes on the request to quit. In headless mode
 * opening and sharing are only logged and count as done, and the last shared text, kept in memory,
 * stands in for the clipboard.
 */
#include "platform/host.h"

#include <SDL.h>

#include "engine/core/EngineState.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace engine {

namespace {
std::string& sharedText() {
    static std::string text;
    return text;
}

// A missing host section, a missing key and a value that is not a string all give an empty string.
std::string hostSetting(const char* key) {
    const nlohmann::json& project = projectSettings();
    auto host = project.find("host");
    if (host == project.end() || !host->is_object()) return {};
    auto it = host->find(key);
    return it != host->end() && it->is_string() ? it->get<std::string>() : std::string{};
}

bool isWebAddress(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }
}  // namespace

bool Host::openUrl(std::string_view url) {
    // Only web pages: the address comes from settings, but a "file:" or program address
    // would make the browser call run something else.
    if (!isWebAddress(url)) {
        logLine("Host: not a web address, not opened: ", url);
        return false;
    }
    if (state().config.headless) {
        logLine("Host: open ", url);
        return true;
    }
    const std::string address(url);
    if (SDL_OpenURL(address.c_str()) != 0) {
        logLine("Host: the browser could not open ", url, ": ", SDL_GetError());
        return false;
    }
    return true;
}

bool Host::shareText(std::string_view subject, std::string_view text) {
    // Kept before the clipboard is tried, so lastSharedText has it even when SDL refuses the text.
    sharedText().assign(text);
    if (state().config.headless) {
        logLine("Host: share \"", subject, "\": ", text);
        return true;
    }
    // SDL needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    if (SDL_SetClipboardText(copy.c_str()) != 0) {
        logLine("Host: the clipboard did not take the shared text: ", SDL_GetError());
        return false;
    }
    logLine("Host: shared \"", subject, "\" to the clipboard");
    return true;
}

void Host::quit() { Engine::get().quit(); }

std::string Host::storeLink() { return hostSetting("storeLink"); }
std::string Host::shareSubject() { return hostSetting("shareSubject"); }
std::string Host::shareTextSetting() { return hostSetting("shareText"); }
const std::string& Host::lastSharedText() { return sharedText(); }

std::string Host::clipboardText() {
    if (state().config.headless) return sharedText();
    char* text = SDL_GetClipboardText();  // an empty text, never null, when there is none
    std::string copy = text ? text : "";
    // SDL hands over its own allocation, so the text is copied first and then freed here.
    SDL_free(text);
    return copy;
}

}  // namespace engine

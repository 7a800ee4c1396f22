#pragma once
// The host system around the game: the web browser, sharing text and leaving the game.
//
// A windowed run hands addresses to the system's browser and shared text to the
// clipboard (a desktop has no share sheet); a headless run only logs what it would do.
// The store address and the share texts are settings of content/project.json
// ("host": {"storeLink", "shareSubject", "shareText"}).

#include <string>
#include <string_view>

namespace engine {

struct Host {
    /// Opens `url` in the system's browser (http and https addresses only). False, with a
    /// log line, when the address is refused or the system cannot open it; headless it is
    /// logged and counts as opened.
    static bool openUrl(std::string_view url);
    /// Offers text to the player's other apps: on a desktop it is put on the clipboard.
    /// False, with a log line, when the clipboard cannot take it; headless it is logged.
    static bool shareText(std::string_view subject, std::string_view text);
    /// Ends the game after this frame.
    static void quit();

    /// The store page address, the share subject and the share text from the project
    /// settings; empty when not set.
    static std::string storeLink();
    static std::string shareSubject();
    static std::string shareTextSetting();
    /// The last text handed to shareText in this process (what a notice or a test shows).
    static const std::string& lastSharedText();
    /// The text on the clipboard, for pasting into a field: the system's in a window (empty
    /// when it holds no text), headless the last text shared in this process.
    static std::string clipboardText();
};

}  // namespace engine

/*
 * Fills a panel's label with achievements or leaderboard scores, requested when the panel is
 * enabled. onEnable writes a progress line, waits for whenReady and then asks for the data; the
 * answer goes through achievementRows or scoreRows and reaches the label through show. An answer
 * may arrive after the panel is gone, so the callbacks hold a Ref and test it before use. onEnable
 * and onDisable together keep the shared openScreens count that isShowing reads, so they must stay
 * paired.
 */
#include "shell/GameServicesScreen.h"

#include <ctime>

#include "platform/world.h"
#include "shell/GameServicesClient.h"

namespace shell {
using namespace engine;

namespace {

/// The player's local date and time of a moment in seconds since 1970.
std::string localTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r writes into the caller's struct, where plain localtime would hand back a buffer
    // shared by the whole process.
    localtime_r(&t, &local);
    char text[32];
    // With a four-digit year the text is 16 characters, such as "2024-05-01 09:30", so it fits the
    // buffer with its terminator.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace

void GameServicesScreen::describe(Fields& f) {
    f("kind", kind);
    f("list", list);
    f("titles", titles);
    f("maxScores", maxScores);
}

void GameServicesScreen::messages(MessageTable<GameServicesScreen>& t) { t.on<&GameServicesScreen::close>("Close"); }

void GameServicesScreen::close() { destroy(&object()); }

void GameServicesScreen::show(const std::string& text) {
    if (list) list->text = text;
}

std::string GameServicesScreen::achievementRows(const std::vector<AchievementStatus>& achievements,
                                                const std::vector<std::string>& titles) {
    std::string out;
    for (size_t i = 0; i < achievements.size(); ++i) {
        const AchievementStatus& a = achievements[i];
        // Titles are matched by position: with three achievements and two titles, the third row
        // reads "Achievement 3".
        const std::string title = i < titles.size() ? titles[i] : "Achievement " + std::to_string(i + 1);
        out += std::to_string(i + 1) + ". " + title + "  -  ";
        out += a.unlocked ? "Unlocked " + localTime(a.unlockedAt) : std::string("Locked");
        out += "\n";
    }
    return out;
}

std::string GameServicesScreen::scoreRows(const std::vector<LeaderboardEntry>& scores) {
    if (scores.empty()) return "No scores submitted yet\n";
    std::string out;
    for (size_t i = 0; i < scores.size(); ++i)
        out += std::to_string(i + 1) + ".  " + std::to_string(scores[i].score) + "   " + localTime(scores[i].submittedAt) + "\n";
    return out;
}

void GameServicesScreen::onDisable() { openScreens = openScreens - 1; }

void GameServicesScreen::onEnable() {
    // Counted before the early return below, so the decrement in onDisable balances even when no
    // client exists.
    openScreens = openScreens + 1;
    if (!GameServices::isInitialized()) {
        // A scene without the client: nothing to ask.
        show("Game services are not available");
        return;
    }
    show(GameServicesClient::signedIn ? "Loading..." : "Signing in...");
    Ref<GameServicesScreen> self(this);
    auto failed = [self] {
        if (self) self->show("Not signed in to game services");
    };
    if (kind == Kind::Achievements) {
        GameServicesClient::whenReady([self, failed] {
            GameServices::loadAchievements([self, failed](bool ok, std::vector<AchievementStatus> achievements) {
                if (!self) return;
                if (!ok) return failed();
                self->show(achievementRows(achievements, self->titles));
            });
        }, failed);
    } else {
        // Copied by value because the outer callback uses it without first testing that the
        // component still exists.
        const int limit = maxScores;
        GameServicesClient::whenReady([self, failed, limit] {
            GameServices::loadScores(GameServicesClient::leaderboardId(), limit,
                                     [self, failed](bool ok, std::vector<LeaderboardEntry> scores) {
                                         if (!self) return;
                                         if (!ok) return failed();
                                         self->show(scoreRows(scores));
                                     });
        }, failed);
    }
}

}  // namespace shell

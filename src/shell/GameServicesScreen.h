#pragma once
// The achievements screen or the leaderboard screen of the game-services client, drawn by
// the game: a panel whose list label is filled from the client when the panel opens. The
// achievements screen lists every achievement, locked or unlocked with the time of its
// unlock; the leaderboard screen lists the submitted scores, newest first.

#include <array>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/game_services.h"
#include "platform/ui.h"

namespace shell {

class GameServicesScreen : public engine::Component {
public:
    enum class Kind { Achievements, Leaderboard };

    Kind kind = Kind::Achievements;
    /// The label the rows are written to, one line each.
    engine::Ref<engine::Text> list;
    /// One title per achievement, in the account's order (content, shown beside the state).
    std::vector<std::string> titles;
    /// Most scores listed.
    int maxScores = 10;

    /// Closes the screen (the whole panel goes).
    void close();
    /// A screen is open: the menu under it leaves the keys to it.
    static bool isShowing() { return openScreens > 0; }

    /// The rows of the achievements screen, as written to the list label.
    static std::string achievementRows(const std::vector<engine::AchievementStatus>& achievements,
                                       const std::vector<std::string>& titles);
    static std::string scoreRows(const std::vector<engine::LeaderboardEntry>& scores);

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<GameServicesScreen>& t);
    void onEnable() override;
    void onDisable() override;

private:
    static inline engine::ClassField<int> openScreens{0};
    void show(const std::string& text);
};

}  // namespace shell

template <>
struct engine::EnumNames<shell::GameServicesScreen::Kind> {
    static constexpr std::array names{"Achievements", "Leaderboard"};
};

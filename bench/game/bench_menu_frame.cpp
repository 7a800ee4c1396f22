// The main menu's frame, drawn offscreen at 1280 × 720 on each of its screens (the main menu,
// the level list, a level's description, the garage, the race settings): wall time per frame
// (median and 95th percentile), draws per frame and heap allocations per steady frame. The
// menu runs on the fixed frame time, so every run draws the same frames.
//
//   bench_menu_frame        BENCH_MENU_FRAMES sets the frames measured per screen (default 300)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ComponentRegistry.h"
#include "menus/LevelCatalogue.h"
#include "menus/MainMenu.h"
#include "menus/PanelChain.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "shell/SplashScreen.h"
#include "support/AllocationCounter.h"

namespace {

struct Screen {
    const char* name;
    void (*show)();
};

menus::MainMenu& menu() { return *engine::findObjectOfType<menus::MainMenu>(); }

const Screen kScreens[] = {
    {"main menu", [] { menu().chain.showOnly(menus::PanelChain::Main); }},
    {"level list", [] { menu().chain.showOnly(menus::PanelChain::Levels); }},
    {"description", [] { engine::findObjectOfType<menus::LevelCatalogue>()->showDialogueBox(1); }},
    {"garage", [] { menu().chain.showOnly(menus::PanelChain::CarSelection); }},
    {"race settings", [] { menu().chain.showOnly(menus::PanelChain::Settings); }},
};

}  // namespace

int main() {
    const char* frames = std::getenv("BENCH_MENU_FRAMES");
    const int measured = frames && std::atoi(frames) > 0 ? std::atoi(frames) : 300;
    const auto prefs = std::filesystem::temp_directory_path() / "highway-bench-menu.sqlite";
    std::filesystem::remove(prefs);
    engine::Prefs::open(prefs);
    app::registerGameComponents();
    {
        engine::Engine engine{engine::EngineConfig{}};
        if (!engine::Window::startHeadlessDrawing(1280, 720)) {
            std::fprintf(stderr, "bench_menu_frame: cannot draw offscreen\n");
            return 1;
        }
        if (!engine.loadScene(0)) return 1;
        engine.runFrame();
        if (auto* splash = engine::findObjectOfType<shell::SplashScreen>()) splash->nextScene();
        engine.runFrames(120);  // past the first loading
        std::printf("%-14s %9s %9s %7s %12s\n", "screen", "p50 ms", "p95 ms", "draws", "allocs/frame");
        for (const Screen& s : kScreens) {
            s.show();
            engine.runFrames(120);  // laid out, text rasterised, buffers grown
            engine::FrameTimes::restart();
            const long long before = benchsupport::allocationCount.load();
            for (int i = 0; i < measured; ++i) engine.runFrame();
            const double perFrame = double(benchsupport::allocationCount.load() - before) / measured;
            const engine::FrameTimes t = engine::FrameTimes::sinceRestart();
            std::printf("%-14s %9.2f %9.2f %7.1f %12.2f\n", s.name, t.p50Ms, t.p95Ms, t.drawCalls, perFrame);
        }
    }
    engine::Prefs::close();
    std::filesystem::remove(prefs);
    return 0;
}

/*
 * Fills a Replay while a level runs. start resets it and takes what must be known before the first
 * frame, and frame and pose add to it as the run goes on. finish adds the outcome and the input
 * and stops the input recording; snapshot does so on a copy and leaves recording on. addGhost goes
 * the other way and turns stored poses into a ghost's track.
 */
#include "app/RunRecorder.h"

#include "app/RunSummary.h"
#include "levelplay/GhostCar.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/window.h"
#include "shell/BuildIdentity.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"

namespace app {

void RunRecorder::start(int level, uint64_t seed, bool autopilot, bool keepFrameTimes) {
    replay = Replay{};
    replay.level = level;
    replay.seed = seed;
    replay.build = shell::buildId();
    replay.content = shell::contentFingerprint();
    replay.autopilot = autopilot;
    replay.width = engine::Window::width() > 0 ? engine::Window::width() : 1280;
    replay.height = engine::Window::height() > 0 ? engine::Window::height() : 720;
    replay.savedGame = engine::Prefs::entries();
    frameTimesKept = keepFrameTimes;
    engine::InputRecording::start();
}

void RunRecorder::frame(double realSeconds) {
    ++replay.frames;
    if (frameTimesKept) replay.frameTimes.push_back(realSeconds);
}

void RunRecorder::pose() {
    const double t = engine::Time::timeSinceLevelLoad();
    // The pose count serves as the clock: pose n is due at n * 0.1 s. With 3 poses stored and the
    // level at 0.52 s, poses 3, 4 and 5 are added, so a long frame leaves no gap.
    while (static_cast<double>(replay.poses.size()) * Replay::kPoseInterval <= t + 1e-9) {
        // Without a player car the last pose is repeated; skipping it would move the later poses
        // to earlier times.
        Replay::Pose p = replay.poses.empty() ? Replay::Pose{} : replay.poses.back();
        const vehicle::VehicleSceneManager* manager = vehicle::VehicleSceneManager::instance();
        if (const vehicle::CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr) {
            const engine::Vec3 at = car->transform().position();
            const engine::Quat q = car->transform().rotation();
            p = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z),
                 static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
        }
        replay.poses.push_back(p);
    }
}

Replay RunRecorder::snapshot(const RunSummary& summary) const {
    Replay now = replay;
    now.result = summary.result;
    now.gameSeconds = summary.gameSeconds;
    now.distance = summary.distance;
    now.input = engine::InputRecording::frames();
    return now;
}

const Replay& RunRecorder::finish(const RunSummary& summary) {
    replay.result = summary.result;
    replay.gameSeconds = summary.gameSeconds;
    replay.distance = summary.distance;
    replay.input = engine::InputRecording::frames();
    engine::InputRecording::stop();
    return replay;
}

void addGhost(const Replay& run) {
    auto* ghost = engine::createObject("Ghost").addComponent<levelplay::GhostCar>();
    // The poses carry no times of their own, so the ghost needs the spacing they were recorded at.
    ghost->interval = Replay::kPoseInterval;
    ghost->track.reserve(run.poses.size());
    for (const Replay::Pose& p : run.poses)
        ghost->track.push_back({{p.x, p.y, p.z}, engine::Quat{p.qx, p.qy, p.qz, p.qw}});
}

}  // namespace app

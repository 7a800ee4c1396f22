#pragma once
// The video ad network as the game uses it: named placements that may have a video ready,
// and showing one with a callback that says how it ended. The platform's network answers
// unless another one is plugged in behind connect() (a test's scripted network).
//
// Results arrive on the main thread, like every other callback of the game.

#include <functional>
#include <string_view>

#include "platform/event.h"

namespace ads {
class VideoAdNetwork {
public:
    enum class ShowResult { Failed, Skipped, Finished };
    using ResultCallback = std::function<void(ShowResult)>;

    virtual ~VideoAdNetwork() = default;
    /// A video of the placement is loaded and can be shown now.
    virtual bool isReady(std::string_view placement) = 0;
    /// Starts the placement's video; `onResult` runs once when it has ended.
    virtual void show(std::string_view placement, ResultCallback onResult) = 0;

    /// Plugs a network in place of the platform's (nullptr unplugs it). The caller keeps
    /// it alive while connected; a fresh engine starts with none.
    static void connect(VideoAdNetwork* network);
    /// The plugged-in network; nullptr while the platform's answers.
    static VideoAdNetwork* connected();

    /// The placement has a video ready.
    static bool isVideoReady(std::string_view placement);
    /// Shows the placement's video; `onResult` gets Failed on a later frame when none was ready.
    static void showVideo(std::string_view placement, ResultCallback onResult);

private:
    static inline engine::ClassField<VideoAdNetwork*> network_{nullptr};
};

}  // namespace ads

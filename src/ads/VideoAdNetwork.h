#pragma once
// The video ad network as the game uses it: named placements that may have a video ready,
// and showing one with a callback that says how it ended. No network client is connected
// on this build: until one is, no placement is ready and a show reports Failed at once, so
// every caller takes its "nothing to show" path. A client (or a test's stand-in) plugs in
// behind connect().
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

    /// Plugs a network in (nullptr unplugs it). The caller keeps it alive while connected;
    /// a fresh engine starts with none.
    static void connect(VideoAdNetwork* network);
    /// The connected network; nullptr while none is.
    static VideoAdNetwork* connected();

    /// The placement has a video ready; false while no network is connected.
    static bool isVideoReady(std::string_view placement);
    /// Shows the placement's video; without a network `onResult` gets Failed at once.
    static void showVideo(std::string_view placement, ResultCallback onResult);

private:
    static inline engine::ClassField<VideoAdNetwork*> network_{nullptr};
};

}  // namespace ads

#pragma once
// The stand-in networks' test creatives: what a shown ad looks like on the screen. Each is
// a small interface tree of its own, kept across scene loads and drawn over everything the
// game draws, clearly labelled as a test ad.

#include <functional>
#include <string>

#include "platform/ads.h"
#include "platform/ref.h"

namespace engine {

class SceneObject;
class Text;
class Image;

/// A banner strip at its corner, clickable.
struct BannerCreative {
    Ref<SceneObject> root;
    static BannerCreative make(BannerSize size, BannerPosition position, const std::string& unitId,
                               std::function<void()> onClick);
};

/// A full-screen interstitial or video with its close (or skip) button.
struct FullScreenCreative {
    Ref<SceneObject> root;
    Ref<SceneObject> closeButton;
    Ref<SceneObject> skipButton;
    Ref<Text> status;
    Ref<Image> progress;  // videos only

    struct Look {
        std::string title;     // "Interstitial", "Rewarded video", ...
        std::string network;   // "primary network", ...
        std::string unitId;
        bool video = false;
    };
    static FullScreenCreative make(const Look& look, std::function<void()> onClose, std::function<void()> onSkip,
                                   std::function<void()> onClick);
    /// The countdown line and the buttons for an ad shown `age` real seconds.
    void update(double age, double closeAfter, double skipAfter, double length) const;
};

}  // namespace engine

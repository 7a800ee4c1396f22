/*
 * Forwards readiness queries and show requests, looking up the connected network on every call, so
 * connect() takes effect from the next one. On the platform path the result is translated into
 * ShowResult before the caller hears of it.
 */
#include "ads/VideoAdNetwork.h"

#include <string>

#include "platform/ads.h"

namespace ads {
void VideoAdNetwork::connect(VideoAdNetwork* network) { network_ = network; }

VideoAdNetwork* VideoAdNetwork::connected() { return network_.get(); }

bool VideoAdNetwork::isVideoReady(std::string_view placement) {
    if (VideoAdNetwork* network = connected()) return network->isReady(placement);
    return engine::VideoAds::isReady(std::string(placement));
}

void VideoAdNetwork::showVideo(std::string_view placement, ResultCallback onResult) {
    if (VideoAdNetwork* network = connected()) {
        network->show(placement, std::move(onResult));
        return;
    }
    engine::VideoAds::show(std::string(placement), [done = std::move(onResult)](engine::AdShowResult r) {
        // Calling an empty std::function would throw, so a caller that wants no result may pass
        // none here.
        if (!done) return;
        switch (r) {
            case engine::AdShowResult::Failed: done(ShowResult::Failed); break;
            case engine::AdShowResult::Skipped: done(ShowResult::Skipped); break;
            case engine::AdShowResult::Finished: done(ShowResult::Finished); break;
        }
    });
}

}  // namespace ads

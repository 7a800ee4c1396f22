#include "ads/VideoAdNetwork.h"

#include "platform/log.h"

namespace ads {
void VideoAdNetwork::connect(VideoAdNetwork* network) { network_ = network; }

VideoAdNetwork* VideoAdNetwork::connected() { return network_.get(); }

bool VideoAdNetwork::isVideoReady(std::string_view placement) {
    if (VideoAdNetwork* network = connected()) return network->isReady(placement);
    engine::logLine("VideoAdNetwork: no ad network is connected; \"", placement, "\" is not ready");
    return false;
}

void VideoAdNetwork::showVideo(std::string_view placement, ResultCallback onResult) {
    if (VideoAdNetwork* network = connected()) {
        network->show(placement, std::move(onResult));
        return;
    }
    engine::logLine("VideoAdNetwork: no ad network is connected; \"", placement, "\" cannot be shown");
    if (onResult) onResult(ShowResult::Failed);
}

}  // namespace ads

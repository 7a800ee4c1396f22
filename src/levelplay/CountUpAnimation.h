#pragma once
// A number on a results row that counts up from 0 once its row has slid in, then lets the
// next row go. Real time, so it counts over a frozen level.

#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace levelplay {
class CountUpAnimation : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    /// The text found at creation.
    std::string originalText;
    /// The number to count up to, and the one shown now.
    double finalValue = 0;
    double shownValue = 0;
    bool actNow = false;
    bool endedAnimation = false;
    engine::Ref<engine::AudioSource> countingAudioSource;

    /// Units per second of real time.
    static constexpr double kCountSpeed = 1000;
    /// This close to the number counts as arrived.
    static constexpr double kEndTolerance = 0.05;

    /// Reads the number the panel wrote and shows 0 (the panel broadcasts "GetNumber").
    void readNumber();
    /// Starts counting; the row calls it when it has slid in.
    void startCount();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<CountUpAnimation>& t);
    void onCreate() override;
    void onFrame() override;

private:
    void finish();
    /// The number as written, kept for the end of the count, and its decimals, so "3.46"
    /// counts as 0.00 ... 3.46 instead of ending on a rounded "3".
    std::string finalText_;
    int decimals_ = 0;
    bool numberRead_ = false;
};

}  // namespace levelplay

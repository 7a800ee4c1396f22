/*
 * Counts a results number up to the value its text held, then restores that text. readNumber()
 * parses and zeroes the text, startCount() arms the count, and onFrame() advances it until
 * finish() releases the row. Once ended, it ignores further reads and frames.
 */
#include "levelplay/CountUpAnimation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "levelplay/SlideInAnimation.h"
#include "shell/InterfaceSound.h"
#include "kit/HighwaySettings.h"
#include "shell/SoundSetting.h"

namespace levelplay {
using namespace engine;

namespace {

// Rounds down so that the count never shows more than it has reached. The 1e-9 offsets binary
// error: 2.3 * 100 comes out just below 230 and would otherwise show as 2.29.
std::string formatFloor(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::floor(value * scale + 1e-9) / scale);
    return buffer;
}

}  // namespace

void CountUpAnimation::describe(Fields& f) {
    f("text", text);
    f("originalText", originalText);
    f("originalValue", finalValue);
    f("targetValue", shownValue);
    f("actNow", actNow);
    f("endedAnimation", endedAnimation);
}

void CountUpAnimation::messages(MessageTable<CountUpAnimation>& t) {
    t.on<&CountUpAnimation::readNumber>("GetNumber");
}

void CountUpAnimation::onCreate() {
    text = getComponent<Text>();
    if (const Text* t = text.get()) originalText = t->text;
}

void CountUpAnimation::readNumber() {
    Text* t = text.get();
    // A panel shown again keeps the numbers that have already counted up.
    if (!t || endedAnimation) return;
    numberRead_ = true;
    finalText_ = t->text;
    const char* begin = finalText_.data();
    const char* end = begin + finalText_.size();
    double value = 0;
    const auto parsed = std::from_chars(begin, end, value);
    // A text that is not a number shows 0 while its row waits and comes back unchanged.
    finalValue = parsed.ec == std::errc() && std::isfinite(value) ? value : 0;
    // Parsing stops at the first character outside the number, so only its own decimals count:
    // "3.46" gives 2. A failed parse leaves parsed.ptr at the start and gives 0.
    const char* point = std::find(begin, parsed.ptr, '.');
    decimals_ = point == parsed.ptr ? 0 : static_cast<int>(parsed.ptr - point - 1);
    shownValue = 0;
    t->text = "0";
}

void CountUpAnimation::startCount() {
    // Covers a row that starts before the panel's message arrived.
    if (!numberRead_) readNumber();
    if (shell::SoundSetting::isOn()) {
        const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
        countingAudioSource = kit ? shell::InterfaceSound::shared(kit->countingPointsAudioClip, true, true) : nullptr;
    }
    actNow = true;
}

void CountUpAnimation::onFrame() {
    if (!actNow || endedAnimation) return;
    AudioSource* sound = countingAudioSource.get();
    if (sound && !sound->isPlaying()) sound->play();
    const double step = kCountSpeed * Time::unscaledDeltaTime();
    // Stops at the final value without overshooting; 2500 takes 2.5 s. The inner max keeps a
    // negative number from pulling the count below 0, so such a number ends on its first frame.
    shownValue = std::min(shownValue + step, std::max(finalValue, shownValue));
    if (Text* t = text.get()) t->text = formatFloor(shownValue, decimals_);
    if (finalValue - shownValue <= kEndTolerance) finish();
}

void CountUpAnimation::finish() {
    if (AudioSource* sound = countingAudioSource.get()) sound->stop();
    // Puts back the exact original text, including any suffix or non-numeric content the count
    // could not show.
    if (Text* t = text.get()) t->text = finalText_;
    if (SlideInAnimation* row = getComponentInParent<SlideInAnimation>()) row->endedAnimation = true;
    endedAnimation = true;
    setEnabled(false);
}

}  // namespace levelplay

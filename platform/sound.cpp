/*
 * Turns the sound setting into a route for tones (samples to a sink, the terminal bell, or
 * nothing) and keeps it valid as tones play. The setting is parsed into a kind and a target, and
 * the constructor opens the sink that these call for. Before tone, bell, route or pendingMs uses
 * the route, it checks whether the player has failed since; a failure drops the player, moves the
 * route to the bell and leaves a notice that takeNotice hands out once. close belongs at the end,
 * as it gives up the player and leaves the route as it was.
 */
#include "platform/sound.h"

#include <strings.h>

#include <utility>

#include "platform/alsasink.h"
#include "platform/wavsink.h"

namespace snd {
namespace {

constexpr const char* defaultDevice = "default";

// text is word, in any case, or word:rest when rest is asked for.
bool named(std::string_view text, std::string_view word, std::string* rest) {
    // The length is checked first, so that strncasecmp does not read past a text that is shorter
    // than the word.
    if (text.size() < word.size() || strncasecmp(text.data(), word.data(), word.size()) != 0) return false;
    std::string_view after = text.substr(word.size());
    // The bare word matches too and leaves rest as it was. Only the first colon splits: audio:hw:1
    // gives hw:1.
    if (after.empty()) return true;
    if (rest == nullptr || after[0] != ':') return false;
    *rest = std::string(after.substr(1));
    return true;
}

}  // namespace

Setting parseSetting(const char* text) {
    std::string_view t = text == nullptr ? "" : text;
    Setting s;
    if (t.empty()) return s;
    if (named(t, "off", nullptr)) {
        s.kind = Setting::off;
    } else if (named(t, "bell", nullptr)) {
        s.kind = Setting::bell;
    } else if (named(t, "audio", &s.target)) {
        s.kind = Setting::audio;
    } else if (named(t, "wav", &s.target) && !s.target.empty()) {
        // Both wav and wav: come with an empty target, so they miss this branch and end as
        // unknown.
        s.kind = Setting::wav;
    } else {
        s.kind = Setting::unknown;
    }
    return s;
}

Setting settingOf(const conf::Settings& settings) {
    const conf::Value& v = settings.get("sound.tones");
    Setting s = parseSetting(v ? v->c_str() : nullptr);
    // This is set even for a setting that was understood, since only the unknown case reads it. A
    // value from the environment keeps the default text, which names the variable.
    if (v && !v.fromEnvironment()) s.unknownNotice = v.badNotice("tones ring the bell");
    return s;
}

// route_ starts as the bell, so a case that returns without setting it has chosen the bell.
Output::Output(const Setting& s) : kind_(s.kind) {
    std::string error;
    switch (s.kind) {
        case Setting::off:
            route_ = Route::off;
            return;
        case Setting::bell:
            return;
        case Setting::unknown:
            notice_ = s.unknownNotice;
            return;
        case Setting::wav:
            if (auto sink = WavSink::create(s.target, error)) {
                player_ = std::make_unique<Player>(std::move(sink));
                route_ = Route::samples;
            } else {
                fallBack(error, "Cannot write the sound file: tones ring the bell");
            }
            return;
        case Setting::automatic:
        case Setting::audio:
            if (auto sink = openAlsa(s.target.empty() ? defaultDevice : s.target, error)) {
                player_ = std::make_unique<Player>(std::move(sink));
                route_ = Route::samples;
            } else if (s.kind == Setting::audio) {
                // Only a card that was asked for gets a notice; automatic stays on the bell and
                // drops the error.
                fallBack(error, "No sound card: the tones ring the bell");
            }
            return;
    }
}

Output::Output(std::unique_ptr<Sink> sink, Setting::Kind kind)
    : kind_(kind), route_(Route::samples), player_(std::make_unique<Player>(std::move(sink))) {}

Output::~Output() = default;

void Output::fallBack(std::string why, std::string notice) {
    failure_ = std::move(why);
    notice_ = std::move(notice);
    route_ = Route::bell;
}

// A sink that failed while it played: the bell from now on, and the operator is told once.
void Output::checkPlayer() {
    if (!player_ || !player_->failed()) return;
    // The text is copied out before the reset destroys the player it comes from.
    std::string why = player_->error();
    player_.reset();
    fallBack(why, kind_ == Setting::wav ? "The sound file failed: tones ring the bell now"
                                        : "The sound card failed: tones ring the bell now");
}

Route Output::route() {
    checkPlayer();
    return route_;
}

bool Output::tone(double hz, double ticks) {
    switch (route()) {
        case Route::samples:
            player_->add(hz, ticks);
            return true;
        case Route::off:
            return true;
        case Route::bell:
            return false;
    }
    return false;
}

bool Output::bell(int64_t nowMs) {
    if (route() != Route::samples) return route_ == Route::off;
    // After a bell at 1000, one at 1399 is dropped and one at 1400 sounds. A dropped bell still
    // returns true, so the caller does not ring the terminal instead, and it does not move
    // lastBell_, so a steady repeat is still heard.
    if (rang_ && nowMs - lastBell_ < bellGapMs) return true;
    rang_ = true;
    lastBell_ = nowMs;
    player_->add(bellHz, bellTicks);
    return true;
}

void Output::silence() {
    if (player_) player_->stop();
}

int64_t Output::pendingMs() { return route() == Route::samples ? player_->pendingMs() : 0; }

void Output::close(int drainMs) {
    if (!player_) return;
    if (drainMs > 0) player_->drain(drainMs);
    player_->stop();
    player_.reset();
}

std::string Output::takeNotice() {
    // Checking here reports a failure even when no further tone is asked for.
    checkPlayer();
    return std::exchange(notice_, std::string());
}

}  // namespace snd

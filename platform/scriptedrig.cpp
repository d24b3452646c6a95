/*
 * Plays a polled radio without any polling: tune stores a frequency and mode, read copies them
 * into the snapshot, and what the link tracker has to say goes through tell into a queue that
 * takeNews empties one text at a time.
 */
#include "platform/scriptedrig.h"

namespace radio {

void ScriptedRig::tune(int64_t hz, std::string mode) {
    tunedHz_ = hz;
    tunedMode_ = std::move(mode);
    // While the radio is away the new tuning is only stored; comeBack shows it.
    if (!away_) read();
}

void ScriptedRig::goAway() {
    away_ = true;
    tell(tracker_.failed());
    shown_.link = tracker_.link();
}

void ScriptedRig::comeBack() {
    away_ = false;
    read();
}

// What a successful poll of the real radio does.
void ScriptedRig::read() {
    tell(tracker_.answered());
    shown_ = Snapshot{tracker_.link(), tunedHz_, tunedMode_};
}

void ScriptedRig::tell(std::string news) {
    if (!news.empty()) news_.push_back(std::move(news));
}

std::string ScriptedRig::takeNews() {
    if (news_.empty()) return "";
    std::string n = std::move(news_.front());
    news_.pop_front();
    return n;
}

bool ScriptedRig::sendMorse(std::string_view text) {
    if (shown_.link != Link::answering) return false;
    // A refused text still returns true: the refusal shows in the news and the count, while false
    // means the radio is not answering.
    if (!takesMorse) {
        ++refused_;
        tell(std::string(morseRefusedNews));
        return true;
    }
    morseSent.emplace_back(text);
    return true;
}

void ScriptedRig::setPtt(bool transmit) {
    std::lock_guard lock(*pttMutex_);
    ptt_.push_back(transmit);
    // Runs with the mutex held, so the hook must not call setPtt or pttChanges, which would lock
    // it again.
    if (onPtt) onPtt(transmit);
}

std::vector<bool> ScriptedRig::pttChanges() const {
    std::lock_guard lock(*pttMutex_);
    return ptt_;
}

}  // namespace radio

/*
 * Counts how many lines hold each serial number, from which the next number follows, and turns
 * setting texts and side-line values into choices and numbers. hold() and release() must follow
 * the lines as they come and go, since highest() and next() rest on those counts alone. A value
 * that is no number in range reads as 0, which hold() and release() pass over.
 */
#include "common/serials.h"

#include <charconv>

#include "common/rules.h"
#include "common/strings.h"

namespace serials {
namespace {

// A whole number of digits only, at most most; none otherwise.
std::optional<int> number(std::string_view text, int most) {
    // Nine digits stay below the largest int, so the value cannot overflow before it is compared
    // with most.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > most) return std::nullopt;
    return v;
}

}  // namespace

void Counter::hold(int serial) {
    if (serial < 1 || serial > maxSerial) return;
    if (static_cast<size_t>(serial) >= held_.size()) held_.resize(static_cast<size_t>(serial) + 1, 0);
    held_[static_cast<size_t>(serial)] += 1;
    if (serial > highest_) highest_ = serial;
}

void Counter::release(int serial) {
    if (serial < 1 || static_cast<size_t>(serial) >= held_.size() || held_[static_cast<size_t>(serial)] == 0) return;
    held_[static_cast<size_t>(serial)] -= 1;
    while (highest_ > 0 && held_[static_cast<size_t>(highest_)] == 0) --highest_;
    // The table ends at the highest number still held. With 1, 2 and 4 held, releasing 4 leaves
    // three entries and next() at 3.
    held_.resize(static_cast<size_t>(highest_) + 1);
}

std::optional<Choice> choiceNamed(std::string_view text) {
    const std::string t = strings::upper(text);
    if (t == "AUTO") return Choice::automatic;
    if (t == "SERIAL") return Choice::serial;
    if (t == "PROVINCE") return Choice::province;
    return std::nullopt;
}

bool sendsSerials(Choice choice, std::string_view ownCall) {
    switch (choice) {
        case Choice::serial: return true;
        case Choice::province: return false;
        case Choice::automatic: break;
    }
    return rules::sendsSerialNumber(ownCall);
}

int serialOf(const sidefile::Entry& line) { return number(line.serial, maxSerial).value_or(0); }

int serialOf(const std::optional<sidefile::Entry>& line) { return line ? serialOf(*line) : 0; }

int serialOf(const sidefile::SideLog& log, int n) {
    std::string_view serial;
    // The value comes still escaped, so one with a % in it goes to the full decoding below.
    if (log.written(n, {"serial"}, &serial) && serial.find('%') == std::string_view::npos)
        return number(serial, maxSerial).value_or(0);
    return serialOf(log.at(n));
}

std::string serialValue(int serial) { return serial > 0 ? std::to_string(serial) : std::string(); }

}  // namespace serials

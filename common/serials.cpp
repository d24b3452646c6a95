#include "common/serials.h"

#include <charconv>

#include "common/rules.h"
#include "common/strings.h"

namespace serials {
namespace {

// A side file holds a line per change; this many bytes is far more than any contest writes.
constexpr size_t maxSideFileBytes = size_t(64) << 20;
constexpr std::string_view serialKey = "serial";

// A whole number of digits only, at most most; none otherwise.
std::optional<int> number(std::string_view text, int most) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > most) return std::nullopt;
    return v;
}

std::string line(int record, int serial) {
    return std::to_string(record) + " " + std::string(serialKey) + "=" + (serial > 0 ? std::to_string(serial) : "") +
           "\n";
}

// Reads one line "N key=value ..." into out: the last line of a record decides its number,
// and a line without a serial gives none. Lines that name no record are passed over.
void readLine(std::string_view l, LogSerials& out) {
    const size_t blank = l.find(' ');
    const std::optional<int> record = number(l.substr(0, blank), logfiles::maxRecords);
    if (!record || *record < 1) return;
    int serial = 0;
    std::string_view rest = blank == std::string_view::npos ? std::string_view{} : l.substr(blank + 1);
    while (!rest.empty()) {
        const size_t end = rest.find(' ');
        const std::string_view item = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const size_t eq = item.find('=');
        if (eq != std::string_view::npos && item.substr(0, eq) == serialKey)
            serial = number(item.substr(eq + 1), maxSerial).value_or(0);
    }
    if (static_cast<size_t>(*record) >= out.size()) {
        if (serial == 0) return;
        out.resize(static_cast<size_t>(*record) + 1, 0);
    }
    out[static_cast<size_t>(*record)] = serial;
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

std::string sideFileName(std::string_view contactFile) { return logfiles::baseName(contactFile) + ".QSD"; }

Result<LogSerials> readLog(const std::string& dir, std::string_view contactFile) {
    Result<LogSerials> out;
    const std::string name = sideFileName(contactFile);
    if (!logfiles::exists(dir, name)) return out;
    Result<std::string> text = logfiles::readFile(dir, name, maxSideFileBytes);
    if (!text.ok()) {
        out.error = text.error;
        out.problem = text.problem;
        return out;
    }
    std::string_view rest = text.value;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        std::string_view l = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        readLine(l, out.value);
    }
    return out;
}

FileError store(const std::string& dir, std::string_view contactFile, int record, int serial) {
    return logfiles::appendFile(dir, sideFileName(contactFile), line(record, serial));
}

FileError storeAll(const std::string& dir, std::string_view contactFile, const LogSerials& serials) {
    std::string text;
    for (size_t n = 1; n < serials.size(); ++n)
        if (serials[n] > 0) text += line(static_cast<int>(n), serials[n]);
    return logfiles::replaceFile(dir, sideFileName(contactFile), text);
}

}  // namespace serials

// Arbitrary text as a call database and as a call history: what is kept is a call sign, in
// order and once; the index finds what it holds, its partial and one-away answers are true of
// the calls it gives; and the history merged with calls of its own reads back with each
// call's newest province, every line it had still there.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/callfiles.h"
#include "common/callsearch.h"
#include "common/rules.h"
#include "fuzz/fuzzdir.h"

using fuzzing::check;

namespace {

size_t lineCount(std::string_view s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

// The edit distance is one: a character changed, added or dropped.
bool oneApart(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        int differ = 0;
        for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
        return differ == 1;
    }
    if (a.size() + 1 == b.size()) std::swap(a, b);
    if (a.size() != b.size() + 1) return false;
    size_t i = 0;
    while (i < b.size() && a[i] == b[i]) ++i;
    return a.substr(i + 1) == b.substr(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte: how much of the rest is the typed text.
    const size_t typedLength = std::min<size_t>(data[0] % 12, size - 1);
    const std::string_view typed(reinterpret_cast<const char*>(data) + 1, typedLength);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1 + typedLength, size - 1 - typedLength);

    callfiles::Database db = callfiles::parseDatabase(text);
    check(std::is_sorted(db.calls.begin(), db.calls.end()));
    check(std::adjacent_find(db.calls.begin(), db.calls.end()) == db.calls.end());
    callsearch::CallSet index, frozen;
    for (const std::string& c : db.calls) {
        check(rules::isCallSign(c));
        index.add(c);
        frozen.add(c);
    }
    frozen.freeze();
    for (const std::string& c : db.calls) check(index.find(c) >= 0 && index.call(index.find(c)) == c);
    for (int id : frozen.containing(typed, 30)) check(callsearch::containsPattern(frozen.call(id), typed));
    check(frozen.containing(typed, 30) == index.containing(typed, 30));
    bool more = false;
    for (int id : index.containing(typed, 30, &more)) check(callsearch::containsPattern(index.call(id), typed));
    auto near = index.oneAway(typed, 30), nearFrozen = frozen.oneAway(typed, 30);
    check(near.size() == nearFrozen.size());
    for (size_t i = 0; i < near.size(); ++i) {
        check(near[i].id == nearFrozen[i].id && near[i].at == nearFrozen[i].at);
        check(oneApart(index.call(near[i].id), typed));
    }

    callfiles::History h = callfiles::parseHistory(text);
    for (size_t i = 0; i < h.entries.size(); ++i) {
        const callfiles::HistoryEntry& e = h.entries[i];
        check(rules::isCallSign(e.call));
        check(i == 0 || h.entries[i - 1].call < e.call);
        check(e.province >= -1 && e.province < static_cast<int>(rules::provinceTexts.size()));
        for (char c : e.name + e.userText) check(c >= 0x20 && c < 0x7f);
    }
    std::vector<callfiles::WorkedProvince> worked;
    for (size_t i = 0; i < db.calls.size() && i < 20; ++i)
        worked.push_back({db.calls[i], static_cast<int>((i + typedLength) % rules::provinceTexts.size())});
    callfiles::Merged m = callfiles::mergeHistory(text, worked);
    if (!m.problem.empty()) {
        check(m.text == text);
        return 0;
    }
    check(lineCount(m.text) >= lineCount(text));
    callfiles::History back = callfiles::parseHistory(m.text);
    check(back.problem.empty());
    std::map<std::string, int> newest;
    for (const callfiles::WorkedProvince& w : worked) newest[w.call] = w.province;
    for (const auto& [call, province] : newest) {
        const callfiles::HistoryEntry* e = back.find(call);
        check(e != nullptr && e->province == province);
    }
    return 0;
}

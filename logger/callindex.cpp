#include "logger/callindex.h"

#include <algorithm>
#include <cstring>

namespace logger {
namespace {

constexpr size_t callWidth = 9;  // the call-sign field of a record

// As a record holds a call: its first nine characters, trailing blanks removed.
std::string_view stored(std::string_view call) {
    call = call.substr(0, std::min(call.size(), callWidth));
    while (!call.empty() && call.back() == ' ') call.remove_suffix(1);
    return call;
}

}  // namespace

uint32_t CallIndex::hashOf(std::string_view call) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : call) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

void CallIndex::assign(const std::vector<std::string>& calls) {
    clear();
    if (calls.size() > 1) slots_.resize(calls.size());
    for (size_t n = 1; n < calls.size(); ++n) {
        std::string_view c = stored(calls[n]);
        Slot& s = slots_[n];
        std::memcpy(s.text, c.data(), c.size());
        s.length = static_cast<uint8_t>(c.size());
        if (!c.empty()) ++indexed_;
    }
    grow();
}

void CallIndex::clear() {
    slots_.assign(1, Slot{});
    table_.clear();
    indexed_ = 0;
}

std::string_view CallIndex::at(int n) const {
    if (n < 1 || n > size()) return {};
    const Slot& s = slots_[static_cast<size_t>(n)];
    return std::string_view(s.text, s.length);
}

void CallIndex::set(int n, std::string_view call) {
    if (n < 1) return;
    if (n > size()) slots_.resize(static_cast<size_t>(n) + 1);
    if (!at(n).empty()) {
        unlink(n);
        --indexed_;
    }
    std::string_view c = stored(call);
    Slot& s = slots_[static_cast<size_t>(n)];
    std::memcpy(s.text, c.data(), c.size());
    s.length = static_cast<uint8_t>(c.size());
    if (c.empty()) return;
    ++indexed_;
    if (static_cast<size_t>(indexed_) * 2 > table_.size()) grow();
    else insert(n);
}

void CallIndex::removeShifting(int n, int last) {
    if (n < 1 || n > size()) return;
    last = std::min(last, size());
    for (int k = n; k < last; ++k) slots_[static_cast<size_t>(k)] = slots_[static_cast<size_t>(k) + 1];
    if (last >= n) slots_[static_cast<size_t>(last)] = Slot{};
    indexed_ = 0;
    for (size_t k = 1; k < slots_.size(); ++k) indexed_ += slots_[k].length != 0;
    grow();
}

int CallIndex::find(std::string_view call, int upTo) const {
    std::string_view wanted = stored(call);
    if (wanted.empty() || table_.empty()) return 0;
    const size_t mask = table_.size() - 1;
    int first = 0;
    // Every contact of the call is in the run of places from its hash on: the log may hold a
    // call twice (an edit, a file from elsewhere), and the lowest number is the dupe shown.
    for (size_t i = hashOf(wanted) & mask; table_[i] != 0; i = (i + 1) & mask) {
        const int n = table_[i];
        if (n <= upTo && (first == 0 || n < first) && at(n) == wanted) first = n;
    }
    return first;
}

void CallIndex::insert(int n) {
    const size_t mask = table_.size() - 1;
    size_t i = hashOf(at(n)) & mask;
    while (table_[i] != 0) i = (i + 1) & mask;
    table_[i] = n;
}

// Takes n out of the table and closes the gap, so that every run of places stays unbroken.
void CallIndex::unlink(int n) {
    const size_t mask = table_.size() - 1;
    size_t i = hashOf(at(n)) & mask;
    while (table_[i] != n) {
        if (table_[i] == 0) return;
        i = (i + 1) & mask;
    }
    for (size_t j = (i + 1) & mask; table_[j] != 0; j = (j + 1) & mask) {
        const size_t home = hashOf(at(table_[j])) & mask;
        // The entry at j may move into the gap at i unless its home lies after i up to j.
        const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        table_[i] = table_[j];
        i = j;
    }
    table_[i] = 0;
}

// A table at least two and a half times the calls held (at most half full before it grows
// again), rebuilt from the list.
void CallIndex::grow() {
    size_t capacity = 64;
    while (capacity < static_cast<size_t>(indexed_) * 5 / 2) capacity *= 2;
    table_.assign(capacity, 0);
    for (int n = 1; n <= size(); ++n)
        if (!at(n).empty()) insert(n);
}

}  // namespace logger

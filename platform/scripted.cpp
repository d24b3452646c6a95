/*
 * Runs a program against a queue of steps instead of a terminal. type, press, check and their like
 * append to steps_; pollKey takes from its front and moves the clock on. The other calls record
 * what the program asked for or answer from fields the test sets. pollKey never waits, and once it
 * finds the queue empty it marks the platform as stopped.
 */
#include "platform/scripted.h"

#include "platform/keydecode.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace plat {
namespace {

// A program that keeps polling this long after its keys ran out would hang a test run.
constexpr long maxPollsAfterStop = 200'000;

}  // namespace

ScriptedPlatform::ScriptedPlatform(std::string dir) : dir_(std::move(dir)) {
    setClock(2026, 7, 1, 18, 0, 0);
}

void ScriptedPlatform::type(std::string_view chars) {
    for (char c : chars) steps_.push_back(Step{Step::key, kb::character(c)});
}

void ScriptedPlatform::typeAhead(std::string_view chars) {
    for (char c : chars) {
        Step s{Step::key, kb::character(c)};
        s.ahead = true;
        steps_.push_back(s);
    }
}

void ScriptedPlatform::paste(std::string_view text) {
    for (char c : text)
        if (auto k = keydec::pastedKey(static_cast<uint8_t>(c))) steps_.push_back(Step{Step::key, *k});
}

// Stops at the first step that is not a key typed ahead, so such keys behind a probe, an idle poll
// or a type() key stay.
void ScriptedPlatform::discardTypeahead() {
    ++typeaheadDiscards;
    while (!steps_.empty() && steps_.front().kind == Step::key && steps_.front().ahead) {
        discardedKeys.push_back(static_cast<char>(steps_.front().k.ch));
        steps_.pop_front();
    }
}

void ScriptedPlatform::press(kb::Key k, int times) {
    for (int i = 0; i < times; ++i) steps_.push_back(Step{Step::key, k});
}

void ScriptedPlatform::idle(int polls) {
    for (int i = 0; i < polls; ++i) steps_.push_back(Step{Step::none});
}

void ScriptedPlatform::advance(double seconds) {
    Step s{Step::advance};
    s.ms = static_cast<int64_t>(seconds * 1000);
    steps_.push_back(s);
}

void ScriptedPlatform::check(std::function<void(ScriptedPlatform&)> probe) {
    Step s{Step::probe};
    s.fn = std::move(probe);
    steps_.push_back(std::move(s));
}

void ScriptedPlatform::setClock(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    clockMs_ = static_cast<int64_t>(timegm(&tm)) * 1000;
}

std::optional<kb::Key> ScriptedPlatform::pollKey(int) {
    ++polls;
    clockMs_ += millisPerPoll;
    while (!steps_.empty()) {
        Step& s = steps_.front();
        if (s.kind == Step::probe) {
            // Taken off the queue before it runs, so the probe finds steps_ without itself and may
            // add steps at the end. It uses up no poll: the loop goes on to the next step.
            auto fn = std::move(s.fn);
            steps_.pop_front();
            fn(*this);
            continue;
        }
        if (s.kind == Step::key) {
            // -1 means the wait for this key has not begun. With idleBeforeKey 2, two polls find
            // nothing and the third gives the key.
            if (idleLeft_ < 0) idleLeft_ = idleBeforeKey;
            if (idleLeft_ > 0) {
                --idleLeft_;
                return std::nullopt;
            }
            idleLeft_ = -1;
            kb::Key k = s.k;
            steps_.pop_front();
            return k;
        }
        if (s.kind == Step::advance) clockMs_ += s.ms;
        steps_.pop_front();
        return std::nullopt;
    }
    // After a last key it takes one more poll to get here, so the program can act on that key
    // before stopping() turns true.
    stopped_ = true;
    if (++pollsAfterStop_ > maxPollsAfterStop) {
        std::fprintf(stderr, "scripted platform: the program kept waiting for keys after its script ended\n");
        std::abort();
    }
    return std::nullopt;
}

void ScriptedPlatform::tone(double hz, double ticks) {
    if (ticks > 0) tones.push_back(ToneRecord{hz, ticks});
}

bool ScriptedPlatform::print(std::string_view bytes) {
    if (!printerReady) return false;
    printed.append(bytes);
    return true;
}

std::future<void> ScriptedPlatform::runAside(std::function<void()> work) {
    ++asideRuns;
    if (holdAside) {
        heldAside_.emplace_back(std::move(work));
        return heldAside_.back().get_future();
    }
    // Runs on the caller's thread, so an exception reaches the caller directly and the future
    // returned is already done.
    work();
    std::promise<void> done;
    done.set_value();
    return done.get_future();
}

void ScriptedPlatform::releaseAside() {
    holdAside = false;
    // Emptied first, with holdAside already false, so that work calling runAside runs at once
    // instead of growing the list being walked.
    for (std::packaged_task<void()>& t : std::exchange(heldAside_, {})) t();
}

bool ScriptedPlatform::openRig(const radio::RadioChoice& choice, std::string& error) {
    if (!rigRefusal.empty()) {
        error = rigRefusal;
        return false;
    }
    rigOpened = choice;
    return true;
}

bool ScriptedPlatform::openStation(const station::Choice& choice, std::string& error) {
    stationOpened = choice;
    stationLink.reset();  // a program started again leaves before it comes back
    if (stationOpener)
        stationLink = stationOpener(choice, error);
    else if (stationBroker != nullptr)
        stationLink = std::make_unique<station::ScriptedLink>(*stationBroker, choice, [this] { return systemMillis(); });
    else
        error = "no station link in this test";
    return stationLink != nullptr;
}

std::vector<std::string> ScriptedPlatform::printedLines() const {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < printed.size(); ++i) {
        // Only the pair ends a line; a lone CR stays in the text. "A\r\nB" gives "A" and "B", and
        // a final CR LF adds no empty line.
        if (printed[i] == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n') {
            lines.push_back(cur);
            cur.clear();
            ++i;
        } else {
            cur.push_back(printed[i]);
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

}  // namespace plat

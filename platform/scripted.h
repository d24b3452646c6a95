// A platform for tests: keys from a script, a clock the test sets, recorded tones, bells,
// printed bytes and keyer requests, and the screen model open for reading.
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/scriptedlink.h"
#include "platform/scriptedrig.h"

namespace plat {

struct ToneRecord {
    double hz;
    double ticks;
    bool operator==(const ToneRecord&) const = default;
};

class ScriptedPlatform : public Platform {
public:
    // dir: the directory that stands in for the program's current directory.
    explicit ScriptedPlatform(std::string dir);

    // Script steps, taken in order by pollKey.
    void type(std::string_view chars);       // each byte one key; '\r' is Enter
    // Keys typed ahead: already waiting when the program gets to them, so that a
    // discardTypeahead() on the way throws them away (the keys of type() are typed in time).
    void typeAhead(std::string_view chars);
    // Text pasted into the terminal, as the real platform delivers it: pasted characters, the
    // bytes that are no printable ASCII left out.
    void paste(std::string_view text);
    void press(kb::Key k, int times = 1);
    void idle(int polls = 1);                // polls that find no key
    void advance(double seconds);            // the clock moves on, then one poll finds no key
    void check(std::function<void(ScriptedPlatform&)> probe);  // runs when reached
    bool scriptDone() const { return steps_.empty(); }

    // The clock: UTC wall time the programs see (before any clock-dialog offset).
    void setClock(int year, int month, int day, int hour, int minute, int second);
    // Each poll moves the clock on by this much (0 by default).
    int64_t millisPerPoll = 0;
    // Polls that find no key before each scripted key, as a real keyboard has between keys.
    int idleBeforeKey = 0;

    // What the programs did.
    std::vector<ToneRecord> tones;
    int bells = 0;
    int silenced = 0;          // calls of silenceTones
    int64_t tonesPending = 0;  // what tonesPendingMs answers
    std::string notice;        // what takeNotice gives, once
    std::string printed;
    bool printerReady = true;
    long polls = 0;
    int presents = 0;                                      // calls of present
    std::function<void(const ScriptedPlatform&)> onPresent;  // what a test looks at then
    int typeaheadDiscards = 0;  // calls of discardTypeahead
    std::string discardedKeys;  // the characters of the keys they threw away
    cw::ScriptedKeyer cwKeyer;
    voice::ScriptedVoice scriptedVoice;
    net::ScriptedFeed scriptedFeed;
    net::ScriptedPoster scriptedPoster;
    // The radio (its settings are in settings): the twin a test tunes and takes away, what
    // the program asked openRig for, and a refusal to give when it asks (empty: it opens).
    radio::ScriptedRig scriptedRig;
    std::optional<radio::RadioChoice> rigOpened;
    std::string rigRefusal;
    // The station link: through stationOpener when the test gives one (the real link, say),
    // else the twin on stationBroker; without either none opens. What the program asked for.
    std::function<std::unique_ptr<station::StationLink>(const station::Choice&, std::string&)> stationOpener;
    station::ScriptedBroker* stationBroker = nullptr;
    std::unique_ptr<station::StationLink> stationLink;
    std::optional<station::Choice> stationOpened;
    station::ScriptedLink* scriptedLink() { return dynamic_cast<station::ScriptedLink*>(stationLink.get()); }
    // The user's directories; empty: none.
    std::string configDir;
    std::string stateDir;
    std::string dataHome;  // userDataDir
    int asideRuns = 0;     // calls of runAside
    // Set: work handed aside waits until releaseAside(), as a slow thread's would.
    bool holdAside = false;
    void releaseAside();

    std::string row(int r) const { return text::rowText(screen, r); }
    std::string row(int r, int from, int to) const { return text::rowText(screen, r, from, to); }
    const text::Cell& cell(int r, int c) const { return screen.at(r, c); }
    // The printed bytes split at CR LF; a form feed stays inside its line.
    std::vector<std::string> printedLines() const;

    std::optional<kb::Key> pollKey(int timeoutMs) override;
    void present() override {
        ++presents;
        if (onPresent) onPresent(*this);
    }
    void discardTypeahead() override;
    bool stopping() const override { return stopped_; }
    int64_t systemMillis() override { return clockMs_; }
    void tone(double hz, double ticks) override;
    void bell() override { ++bells; }
    int64_t tonesPendingMs() override { return tonesPending; }
    void silenceTones() override { ++silenced; }
    std::string takeNotice() override { return std::exchange(notice, std::string()); }
    bool print(std::string_view bytes) override;
    std::string dataDir() const override { return dir_; }
    std::string currentDirectory() const override { return dir_; }
    cw::Keyer& keyer() override { return cwKeyer; }
    voice::VoiceKeyer& voice() override { return scriptedVoice; }
    net::FeedSender& feed() override { return scriptedFeed; }
    net::ScorePoster& scoreboard() override { return scriptedPoster; }
    bool openRig(const radio::RadioChoice& choice, std::string& error) override;
    radio::Rig* rig() override { return rigOpened ? &scriptedRig : nullptr; }
    bool openStation(const station::Choice& choice, std::string& error) override;
    station::StationLink* station() override { return stationLink.get(); }
    std::string userConfigDir() const override { return configDir; }
    std::string userStateDir() const override { return stateDir; }
    std::string userDataDir() const override { return dataHome; }
    std::future<void> runAside(std::function<void()> work) override;

private:
    std::vector<std::packaged_task<void()>> heldAside_;
    struct Step {
        enum Kind { key, none, advance, probe } kind;
        kb::Key k{};
        int64_t ms = 0;
        std::function<void(ScriptedPlatform&)> fn = {};
        bool ahead = false;  // typed ahead
    };
    std::deque<Step> steps_;
    std::string dir_;
    int64_t clockMs_ = 0;
    bool stopped_ = false;
    long pollsAfterStop_ = 0;
    int idleLeft_ = -1;
};

}  // namespace plat

/*
 * Plays and records the voice messages of a phone log and repeats the CQ after a pause. The keyer
 * behind st.io.voice() does the sound, while st.voice remembers which key plays and whether a
 * repeat is due. Starting a message only sets this state; followVoice, polled regularly, notices
 * the end and starts the next CQ. In st.voice a playingKey of 0 means that nothing plays, and a
 * repeatAtMs of 0 that no repeat is timed.
 */
#include "logger/voicekeys.h"

#include <algorithm>

#include "logger/devices.h"
#include "logger/notice.h"
#include "logger/screen.h"

namespace logger {
namespace {

constexpr int cqKey = 2;
constexpr int levelWidth = 16;

// An empty path means that there is no recording to play; the callers test for that.
std::string pathOf(const LoggerState& st, int fkey) {
    return cwfiles::voicePath(st.keyer.messages, fkey, st.io.userConfigDir(), st.dir);
}

bool anyRecording(const LoggerState& st) {
    for (int k = cwfiles::firstKey; k <= cwfiles::lastKey; ++k)
        if (!pathOf(st, k).empty()) return true;
    return false;
}

// Clears the repeat time so that followVoice does not start the CQ again over itself. Whether to
// repeat is left to the caller, since followVoice also comes here in the middle of an auto-CQ.
void startPlaying(LoggerState& st, int fkey, const std::string& path) {
    st.io.voice().play(fkey, path);
    st.voice.opened = true;
    st.voice.playingKey = fkey;
    st.voice.repeatAtMs = 0;
}

// Row 10 while a message is recorded: the key, a bar of the level and the seconds so far.
void showRecording(LoggerState& st, const voice::Status& s) {
    text::Screen& screen = st.io.screen;
    const uint8_t fg = screen.fg, bg = screen.bg;
    // The extra bar makes the faintest sound visible: level 1 gives 0 + 1 bars, level 50 gives 8 +
    // 1, and level 100 would give 17 and is held to 16.
    int bars = std::clamp(s.level * levelWidth / 100 + (s.level > 0 ? 1 : 0), 0, levelWidth);
    // Tenths are cut, not rounded: 12345 ms reads "12.3 s".
    std::string seconds = std::to_string(s.elapsedMs / 1000) + "." + std::to_string(s.elapsedMs / 100 % 10) + " s";
    std::string line = "Recording F" + std::to_string(s.key) + " [" + std::string(static_cast<size_t>(bars), '|') +
                       std::string(static_cast<size_t>(levelWidth - bars), ' ') + "] " + seconds + ", a key ends";
    // Filling the whole width wipes what a longer line left behind.
    line.resize(static_cast<size_t>(noticeWidth), ' ');
    text::put(screen, noticeRow, noticeCol, st.palette.brightWhite, line);
    text::colours(screen, fg, bg);
}

// An empty line clears the row. The screen's colours are put back afterwards, so later drawing is
// not affected.
void showOnRow10(LoggerState& st, std::string line) {
    text::Screen& screen = st.io.screen;
    const uint8_t fg = screen.fg, bg = screen.bg;
    line.resize(static_cast<size_t>(noticeWidth), ' ');
    text::put(screen, noticeRow, noticeCol, st.palette.brightWhite, line);
    text::colours(screen, fg, bg);
}

// A key of the recording's own loop, read as any wait for a key is; none once stopping.
std::optional<kb::Key> nextKey(LoggerState& st) {
    auto k = plat::inkey(st.io);
    // A pasted character counts as no key, so pasted text can neither choose a message nor end a
    // recording.
    if (k && k->pasted) return std::nullopt;
    return k ? std::optional<kb::Key>(kb::upper(*k)) : std::nullopt;
}

// 0 stands for any other key, which recordVoice takes as a cancel.
int fkeyOf(kb::Key k) {
    const kb::Key keys[] = {kb::f2, kb::f3, kb::f4, kb::f5, kb::f6, kb::f7};
    for (int i = 0; i < 6; ++i)
        if (k == keys[i]) return cwfiles::firstKey + i;
    return 0;
}

}  // namespace

void prepareVoice(LoggerState& st) {
    // The recordings are looked for once for each log, not at every redraw. The log is marked even
    // when none is found; recordVoice clears the mark to have them looked for again.
    if (!st.phoneLog || st.voice.checkedLog == st.base) return;
    st.voice.checkedLog = st.base;
    if (anyRecording(st)) {
        st.io.voice().open();
        st.voice.opened = true;
    }
}

KeyOutcome playVoice(LoggerState& st, int fkey) {
    if (!st.phoneLog) return KeyOutcome::notHot;
    std::string_view name = st.keyer.messages.voiceFile(fkey);
    if (name.empty()) return KeyOutcome::stay;  // the key was set to play nothing
    std::string path = pathOf(st, fkey);
    // Without its recording the key means nothing, as before there was a voice keyer; where the
    // recording should be is said once.
    if (path.empty()) {
        // Remembered by file name, so two keys that share a missing file give one notice.
        std::vector<std::string>& told = st.voice.toldMissing;
        if (std::find(told.begin(), told.end(), name) == told.end()) {
            told.emplace_back(name);
            tellNow(st, "F" + std::to_string(fkey) + ": " + std::string(name) + " missing (ALT V F" +
                            std::to_string(fkey) + " records it)");
        }
        return KeyOutcome::notHot;
    }
    startPlaying(st, fkey, path);
    // Set on every start, so playing another key also ends a running auto-CQ. A pause of 0 seconds
    // means no repeat.
    st.voice.repeating = fkey == cqKey && voice::settingOf(st.io.settings).cqRepeatSeconds > 0;
    return KeyOutcome::stay;
}

bool voiceRecorded(const LoggerState& st, int fkey) {
    return st.phoneLog && !st.keyer.messages.voiceFile(fkey).empty() && !pathOf(st, fkey).empty();
}

KeyOutcome stopVoice(LoggerState& st) {
    if (!st.phoneLog) return KeyOutcome::notHot;
    // In the pause between two CQs playingKey is 0 but repeating is true, so the key still stops
    // the auto-CQ. With neither, the key is left for its other meanings.
    if (st.voice.playingKey == 0 && !st.voice.repeating) return KeyOutcome::notHot;
    st.io.voice().stop();
    st.voice.playingKey = 0;
    st.voice.repeating = false;
    st.voice.repeatAtMs = 0;
    return KeyOutcome::stay;
}

// The repeat is cancelled in any case, but sound is cut only when it is the CQ: a message from
// another key plays to its end.
void stopVoiceCq(LoggerState& st) {
    st.voice.repeating = false;
    st.voice.repeatAtMs = 0;
    if (st.voice.playingKey != cqKey || !st.phoneLog) return;
    st.io.voice().stop();
    st.voice.playingKey = 0;
}

// The message now playing goes on; only the repeat ends. It has to run before the key is acted on,
// or F2 would lose the repeat that playVoice sets.
void voiceKeyPressed(LoggerState& st) {
    st.voice.repeating = false;
    st.voice.repeatAtMs = 0;
}

void followVoice(LoggerState& st) {
    if (!st.voice.opened) return;
    voice::VoiceKeyer& keyer = st.io.voice();
    for (std::string n = keyer.takeNotice(); !n.empty(); n = keyer.takeNotice())
        st.deviceNews.waiting.push_back(std::move(n));
    const int64_t now = st.io.systemMillis();
    // The pause runs from the end of the CQ, not its start: with 5 seconds, a CQ found ended at
    // 20000 ms comes again at 25000. The accuracy is that of the polling.
    if (st.voice.playingKey != 0 && keyer.status().state == voice::State::idle) {
        if (st.voice.repeating && st.voice.playingKey == cqKey)
            st.voice.repeatAtMs = now + voice::settingOf(st.io.settings).cqRepeatSeconds * int64_t{1000};
        st.voice.playingKey = 0;
    }
    if (st.voice.repeating && st.voice.repeatAtMs != 0 && now >= st.voice.repeatAtMs) {
        std::string path = pathOf(st, cqKey);
        // The recording may have gone or the log changed during the pause; the auto-CQ then ends
        // without a notice.
        if (path.empty() || !st.phoneLog) {
            st.voice.repeating = false;
            st.voice.repeatAtMs = 0;
            return;
        }
        startPlaying(st, cqKey, path);
    }
}

KeyOutcome recordVoice(LoggerState& st) {
    if (!st.phoneLog) return KeyOutcome::notHot;
    showOnRow10(st, "Record which message? F2-F7; another key cancels");
    std::optional<kb::Key> k;
    while (!k && !st.io.stopping()) k = nextKey(st);
    // The loop above ends without a key only when the program is stopping.
    if (!k) return KeyOutcome::quit;
    const int fkey = fkeyOf(*k);
    showOnRow10(st, "");
    if (fkey == 0) return KeyOutcome::stay;
    std::string path = cwfiles::recordingPath(st.keyer.messages, fkey, st.io.userConfigDir(), st.dir);
    if (path.empty()) {
        tellNow(st, "F" + std::to_string(fkey) + " plays nothing: name its file in [phone]");
        return KeyOutcome::stay;
    }
    voice::VoiceKeyer& keyer = st.io.voice();
    // Forgets any playing message and auto-CQ, so followVoice does not take the idle keyer after
    // the recording for the end of a CQ.
    st.voice.playingKey = 0;
    st.voice.repeating = false;
    st.voice.opened = true;
    keyer.record(fkey, path);
    for (;;) {
        voice::Status s = keyer.status();
        if (s.state != voice::State::recording) break;  // it reached the longest a message may be
        showRecording(st, s);
        // The key that ends the recording is used up here and does nothing else. A stopping
        // program also finishes the recording before it leaves.
        if (nextKey(st) || st.io.stopping()) {
            keyer.finishRecording();
            break;
        }
    }
    showOnRow10(st, "");
    // The log may have recordings now: the device opens for them.
    st.voice.checkedLog.clear();
    prepareVoice(st);
    return st.io.stopping() ? KeyOutcome::quit : KeyOutcome::stay;
}

}  // namespace logger

// A look at the real platform: every colour pair, the glyphs the programs draw with, and
// the keys as they are decoded ("ch=13", "scan=59", "ch=65 pasted"). ALT-X ends.
//   keyecho [--log FILE] [--ignore-stop] [--busy-question FILE]
// --log appends each key's text to FILE as it comes; --ignore-stop keeps asking for keys
// after a terminate signal (to see the platform's safety net end the program);
// --busy-question makes ALT-K a question asked after the program was busy until FILE exists
// (5 s at most): the type-ahead of that time is thrown away ("discarded" in the log) before the
// question waits for its key.
// Ended by a terminate, hang-up or interrupt signal, it ends by that signal.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "platform/platform.h"
#include "platform/realplatform.h"

namespace {

using text::put;

std::string keyName(kb::Key k) {
    return (k.extended() ? "scan=" + std::to_string(k.scan) : "ch=" + std::to_string(k.ch)) + (k.pasted ? " pasted" : "");
}

std::string codes(std::initializer_list<int> list) {
    std::string s;
    for (int c : list) s.push_back(static_cast<char>(c));
    return s;
}

std::string repeat(int code, int n) { return std::string(static_cast<size_t>(n), static_cast<char>(code)); }

// Rows 3-18: background 0-15 down, foreground 0-15 across, each sample "fb" in hex.
void drawColourTable(text::Screen& s) {
    static const char hex[] = "0123456789ABCDEF";
    for (int bg = 0; bg < 16; ++bg) {
        char label[8];
        std::snprintf(label, sizeof label, "bg%02d", bg);
        text::colours(s, 7, 0);
        put(s, 3 + bg, 1, 7, label);
        for (int fg = 0; fg < 16; ++fg) {
            text::colours(s, fg, bg);
            put(s, 3 + bg, 7 + 3 * fg, fg, std::string{hex[fg], hex[bg]});
        }
    }
    text::colours(s, 7, 0);
    put(s, 19, 1, 7, "blink");
    for (int fg = 0; fg < 16; ++fg) put(s, 19, 7 + 3 * fg, 16 + fg, std::string{hex[fg], 'b'});
}

// Right of the table: the box characters, the field markers, the blank 255, control glyphs.
void drawGlyphs(text::Screen& s) {
    text::colours(s, 15, 1);
    put(s, 3, 56, 15, codes({218}) + repeat(196, 10) + codes({194}) + repeat(196, 10) + codes({191}));
    put(s, 4, 56, 15, codes({179}) + " single   " + codes({179}) + "  lines   " + codes({179}));
    put(s, 5, 56, 15, codes({195}) + repeat(196, 10) + codes({197}) + repeat(196, 10) + codes({180}));
    put(s, 6, 56, 15, codes({179}) + "          " + codes({179}) + "          " + codes({179}));
    put(s, 7, 56, 15, codes({192}) + repeat(196, 10) + codes({193}) + repeat(196, 10) + codes({217}));
    put(s, 9, 56, 14, codes({201}) + repeat(205, 21) + codes({187}));
    put(s, 10, 56, 14, codes({186}) + " double lines        " + codes({186}));
    put(s, 11, 56, 14, codes({200}) + repeat(205, 21) + codes({188}));
    text::colours(s, 7, 0);
    put(s, 13, 56, 10, codes({16}) + "marker" + codes({17}));
    put(s, 14, 56, 7, "nbsp[" + codes({255}) + "]");
    std::string low;
    for (int c = 1; c < 16; ++c) low.push_back(static_cast<char>(c));
    put(s, 15, 56, 7, "ctl " + low);
    std::string high;
    for (int c = 16; c < 32; ++c) high.push_back(static_cast<char>(c));
    put(s, 16, 56, 7, "ctl " + high + codes({127}));
    put(s, 17, 56, 7, "hi  " + codes({176, 177, 178, 219, 220, 223, 224, 225, 241, 248, 254, 130, 154, 165}));
}

struct KeyLog {
    std::deque<std::string> recent;
    long count = 0;
    FILE* file = nullptr;

    void write(const std::string& line) {
        if (!file) return;
        std::fprintf(file, "%s\n", line.c_str());
        std::fflush(file);
    }
};

void drawKeys(text::Screen& s, const KeyLog& log) {
    std::string recent;
    for (const std::string& k : log.recent) recent += k + " ";
    text::colours(s, 11, 0);
    text::blank(s, 21, 1, 80);
    put(s, 21, 1, 11, "last keys: " + recent.substr(0, 69));
    text::blank(s, 22, 1, 80);
    put(s, 22, 1, 15, "last key:  " + (log.recent.empty() ? std::string("none") : log.recent.back()));
    char line[40];
    std::snprintf(line, sizeof line, "keys: %ld", log.count);
    text::blank(s, 23, 1, 40);
    put(s, 23, 1, 7, line);
    text::locate(s, 22, 12 + static_cast<int>(log.recent.empty() ? 4 : log.recent.back().size()));
}

void drawScreen(text::Screen& s) {
    text::colours(s, 7, 0);
    text::clear(s);
    text::colours(s, 15, 1);
    text::blank(s, 1, 1, 80);
    put(s, 1, 2, 15, "keyecho: the terminal backend's keys, colours and glyphs");
    text::colours(s, 0, 7);
    text::blank(s, 25, 1, 80);
    put(s, 25, 2, 0, "Press any key to see it decoded.   Ins: cursor shape   ALT-X: end");
    drawColourTable(s);
    drawGlyphs(s);
    s.cursorVisible = true;
}

}  // namespace

int main(int argc, char** argv) {
    KeyLog log;
    bool ignoreStop = false;
    const char* busyUntil = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            log.file = std::fopen(argv[++i], "a");
            if (!log.file) {
                std::perror(argv[i]);
                return 1;
            }
        } else if (std::strcmp(argv[i], "--ignore-stop") == 0) {
            ignoreStop = true;
        } else if (std::strcmp(argv[i], "--busy-question") == 0 && i + 1 < argc) {
            busyUntil = argv[++i];
        } else {
            std::fprintf(stderr, "usage: keyecho [--log FILE] [--ignore-stop] [--busy-question FILE]\n");
            return 2;
        }
    }
    std::string error;
    auto p = plat::openTerminalPlatform(error);
    if (!p) {
        std::fprintf(stderr, "keyecho: %s\n", error.c_str());
        return 1;
    }
    text::Screen& s = p->screen;
    drawScreen(s);
    drawKeys(s, log);
    for (;;) {
        if (p->stopping() && !ignoreStop) break;
        text::colours(s, 14, 0);
        put(s, 23, 70, 14, plat::timeOfDay(*p));
        drawKeys(s, log);
        auto k = plat::inkey(*p);
        if (!k) continue;
        ++log.count;
        log.recent.push_back(keyName(*k));
        if (log.recent.size() > 8) log.recent.pop_front();
        log.write(keyName(*k));
        if (busyUntil && *k == kb::altK) {
            for (int i = 0; i < 500 && access(busyUntil, F_OK) != 0; ++i) poll(nullptr, 0, 10);
            p->discardTypeahead();
            log.write("discarded");
        }
        if (*k == kb::ins) {
            s.cursorShape = s.cursorShape == text::CursorShape::underline ? text::CursorShape::halfBlock
                                                                          : text::CursorShape::underline;
        }
        if (*k == kb::altX) break;
    }
    bool stopped = p->stopping();
    p.reset();
    std::printf("keyecho: %ld keys%s\n", log.count, stopped ? ", stopped by a signal" : "");
    if (log.file) std::fclose(log.file);
    plat::reraiseStopSignal();
    return 0;
}

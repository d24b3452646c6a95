#include "prep/display.h"

#include <algorithm>
#include <cmath>

#include "common/logfiles.h"
#include "prep/strings.h"

namespace prep {

using text::Colour;

namespace {

// Row 25's messages end before column 80, so that the last cell of the screen stays untouched.
constexpr size_t messageWidth = 79;

}  // namespace

int say(text::Screen& s, int row, int col, int fg, std::string_view bytes) {
    text::colour(s, fg);
    // The colour has changed by now even though nothing is printed. The column returned counts the
    // full length, cut or not, so texts set one after another keep their places.
    if (row < 1 || row > text::rows || col > text::cols) return col + static_cast<int>(bytes.size());
    text::locate(s, row, col);
    // At least 1, as a larger col has returned above. On 80 columns, col 75 leaves room for 6
    // bytes.
    size_t room = static_cast<size_t>(text::cols - col + 1);
    text::print(s, bytes.substr(0, std::min(room, bytes.size())));
    return col + static_cast<int>(bytes.size());
}

int centreColumn(size_t length) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    double col = 40.0 - static_cast<double>(length) / 2.0;
    // Length 5 gives 37.5 and so 38; length 7 gives 36.5 and so 36. A text of 79 or more would
    // start at 0 or below and is put at column 1.
    return std::max(1, static_cast<int>(std::nearbyint(col)));
}

void sayCentred(text::Screen& s, int row, int fg, std::string_view bytes) {
    say(s, row, centreColumn(bytes.size()), fg, bytes);
}

void drawDoubleBox(text::Screen& s, int top, int left, int height, int width) {
    constexpr uint8_t topLeft = 201, topRight = 187, bottomLeft = 200, bottomRight = 188;
    constexpr uint8_t horizontal = 205, vertical = 186;
    auto edge = [&](int row, uint8_t first, uint8_t last) {
        std::string line(1, static_cast<char>(first));
        line.append(static_cast<size_t>(width), static_cast<char>(horizontal));
        line.push_back(static_cast<char>(last));
        say(s, row, left, s.fg, line);
    };
    edge(top, topLeft, topRight);
    for (int r = top + 1; r <= top + height; ++r) {
        // The sides are drawn one cell at a time, so what is already inside the box stays. With
        // top 5 and height 3 they cover rows 6 to 8, and the bottom edge is row 9.
        say(s, r, left, s.fg, std::string(1, static_cast<char>(vertical)));
        say(s, r, left + width + 1, s.fg, std::string(1, static_cast<char>(vertical)));
    }
    edge(top + height + 1, bottomLeft, bottomRight);
}

void dashedRule(text::Screen& s, int row) {
    // On row 25 the rule stops before the screen's last cell, which row 25's messages leave
    // untouched: a message over the rule leaves no dash behind.
    say(s, row, 1, Colour::lightGreen, std::string(row == text::rows ? messageWidth : 80, '-'));
    text::colour(s, Colour::brightWhite);
}

namespace {

// A notice of the platform (the sound card gave way to the bell) goes up on row 25, where the
// program's own messages are, as soon as it comes; the cursor and colours stay as they were.
void showPlatformNotice(plat::Platform& io) {
    std::string notice = io.takeNotice();
    if (notice.empty()) return;
    text::Screen& s = io.screen;
    const uint8_t fg = s.fg, bg = s.bg;
    const int row = s.row, col = s.col;
    text::colours(s, Colour::brightWhite, Colour::blue);
    text::blank(s, 25, 1, 79);
    say(s, 25, 1, Colour::brightWhite, notice.substr(0, 79));
    text::colours(s, fg, bg);
    text::locate(s, row, col);
}

}  // namespace

std::optional<kb::Key> readKey(plat::Platform& io) {
    while (!io.stopping()) {
        showPlatformNotice(io);
        std::optional<kb::Key> k = plat::inkey(io);
        if (k && (*k == kb::ctrlC || *k == kb::altX)) return std::nullopt;
        if (k) return k;
    }
    return std::nullopt;
}

// Stopping wins when both hold: a leaving key pressed as the platform stops gives stopped.
Outcome noKey(const plat::Platform& io) { return io.stopping() ? Outcome::stopped : Outcome::left; }

std::string fileFailureMessage(const std::string& dir, std::string_view before, std::string_view file, FileError e,
                               std::string_view after) {
    const std::string tail = ", " + logfiles::failureWords(dir, file, e) + " (error " + std::to_string(errorCode(e)) +
                             ")" + std::string(after);
    const size_t width = messageWidth - pressAnyKey.size();
    const size_t room = width - std::min(width, before.size() + tail.size());
    return std::string(before) + printable(file.substr(0, room)) + tail;
}

void showMessage(text::Screen& s, std::string_view message) {
    const int fg = s.fg, bg = s.bg;
    text::colours(s, Colour::brightWhite, Colour::blue);
    // Blanking first removes the end of a longer message shown before.
    text::blank(s, 25, 1, messageWidth);
    // Cut here as well, because say() alone would let the text reach column 80.
    say(s, 25, 1, s.fg, message.substr(0, std::min(message.size(), messageWidth)));
    text::colours(s, fg, bg);
}

void clearMessage(text::Screen& s) { text::blank(s, 25, 1, messageWidth); }

Outcome tell(plat::Platform& io, Outcome o) {
    if (o.message().empty()) return o;
    showMessage(io.screen, o.message() + std::string(pressAnyKey));
    if (o == Outcome::abandoned) io.tone(alertHz, alertTicks);
    // The key itself is dropped, but Ctrl-C or ALT X replaces o with left.
    return readKey(io) ? o : noKey(io);
}

}  // namespace prep

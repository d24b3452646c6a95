/*
 * Keeps one waiting notice in st.notice: tell fills it, showNotice moves it to the screen and
 * empties the slot, and withdrawNotice takes a text back from either place.
 */
#include "logger/notice.h"

#include <algorithm>

#include "logger/screen.h"

namespace logger {

// The name gives way, not the words around it: 19 characters before and 21 after leave 11 of the
// 51 for it.
std::string naming(std::string_view before, std::string_view name, std::string_view after) {
    const int room = noticeWidth - static_cast<int>(before.size() + after.size());
    return std::string(before) + std::string(name.substr(0, static_cast<size_t>(std::max(room, 0)))) +
           std::string(after);
}

void tell(LoggerState& st, Urgency urgency, std::string_view text) {
    // At equal urgency the newer notice replaces the waiting one.
    if (urgency < st.notice.urgency) return;
    st.notice = Notice{urgency, std::string(text.substr(0, noticeWidth))};
}

void showNotice(LoggerState& st) {
    if (!st.notice.waiting()) return;
    // The notice takes the whole row: nothing of the banner or a prompt is left beside it.
    text::blank(st.io.screen, noticeRow, noticeCol, noticeWidth);
    text::put(st.io.screen, noticeRow, noticeCol, st.palette.blinkLightRed, st.notice.text);
    setColour(st, st.palette.brightWhite);
    st.notice = Notice{};
    st.noticeShownMs = st.io.systemMillis();
}

void withdrawNotice(LoggerState& st, std::string_view text) {
    // Cut as tell cuts it, or a long text would match neither the slot nor the row.
    text = text.substr(0, noticeWidth);
    if (st.notice.waiting() && st.notice.text == text) st.notice = Notice{};
    const int last = noticeCol + static_cast<int>(text.size()) - 1;
    if (text::rowText(st.io.screen, noticeRow, noticeCol, last) != text) return;
    text::Screen& s = st.io.screen;
    const uint8_t fg = s.fg, bg = s.bg;
    const int row = s.row, col = s.col;
    setColour(st, st.palette.brightWhite);
    text::blank(s, noticeRow, noticeCol, noticeWidth);
    text::colours(s, fg, bg);
    text::locate(s, row, col);
}

}  // namespace logger

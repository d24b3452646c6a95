#include "logger/notice.h"

#include <algorithm>

#include "logger/screen.h"

namespace logger {

std::string naming(std::string_view before, std::string_view name, std::string_view after) {
    const int room = noticeWidth - static_cast<int>(before.size() + after.size());
    return std::string(before) + std::string(name.substr(0, static_cast<size_t>(std::max(room, 0)))) +
           std::string(after);
}

void tell(LoggerState& st, Urgency urgency, std::string_view text) {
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
}

}  // namespace logger

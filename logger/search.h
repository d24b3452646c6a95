// Looking back into the current log: the list (ALT L) and search and edit (F8).
#pragma once

#include <string_view>

#include "logger/state.h"

namespace logger {

Flow showLogList(LoggerState& st);
Flow searchAndEdit(LoggerState& st, std::string_view searchText);

}  // namespace logger

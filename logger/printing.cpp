#include "logger/printing.h"

namespace logger {

// Placeholders until printing lands.
void togglePrinter(LoggerState& st) { st.printerFlag = st.printerFlag ? 0 : 1; }
void printPageHeader(LoggerState&) {}
void printContactLine(LoggerState&, int) {}
void printWholeLog(LoggerState&) {}

}  // namespace logger

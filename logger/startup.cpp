#include "logger/startup.h"

namespace logger {

ExitStatus startLogger(plat::Platform&) { return {}; }

}  // namespace logger

// The menu the preparation program runs from once the entry screens are done.
#pragma once

#include "prep/state.h"

namespace prep {

// The menu until its quit item or a stop.
Outcome runMenu(Tallyup& t);

}  // namespace prep

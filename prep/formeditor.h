// The form editor every entry screen is filled in with: a list of fields, each with its place,
// width and the characters it takes, edited in place until the form is finished.
#pragma once

#include <string>
#include <vector>

#include "prep/state.h"

namespace prep {

// What a field accepts when its allowed-key set is empty.
enum class FieldKind : int {
    anyText = 0,   // codes 32-126, as typed
    digits = 3,
    nameText = 4,  // blank, "-", ".", letters, as typed
    letters = 5,   // in capitals
    callText = 6,  // blank, digits, letters, in capitals
    keySet = 9,    // only the keys of the allowed set, in capitals
};

struct FormField {
    int row = 1;
    int col = 1;
    int width = 1;
    FieldKind kind = FieldKind::anyText;
    std::string allowed;  // e.g. " C W "; when not empty it alone decides
    std::string text;     // in and out; out without trailing blanks
};

// Edits the fields in place until Enter on the last field or Ctrl+F10. stopped or left when the
// platform stops or the operator leaves first (the texts are then as they stood).
Outcome editForm(plat::Platform& io, std::vector<FormField>& fields);

// Whether the field would have taken every character of its text as typed; a key set takes
// no blank.
bool takesText(const FormField& f);

}  // namespace prep

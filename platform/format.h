// Number formatting shared by both programs: PRINT USING-style masks and plain numbers.
#pragma once

#include <string>
#include <string_view>

namespace numtext {

// Right-aligns value in a mask of '#' digit places, with thousands separators when the mask
// holds a ','. The field is as wide as the mask; a value too wide is written whole after "%".
// Fractions are rounded half away from zero, as the masks show whole numbers only.
std::string masked(std::string_view mask, double value);

// masked() in the mask, or where the value would not fit, the value whole in the places it
// needs (without masked()'s "%"): a figure that is no column widens alone.
std::string grown(std::string_view mask, double value);

// A number printed without a mask: the sign position (a blank or "-"), the digits, a blank.
std::string plain(double value);

// The shortest decimal text of a number as the data files hold it: "12", "-3", "1.5".
std::string shortest(double value);

// Right-aligned in width digits with leading zeros (7 in 4 gives "0007").
std::string zeroPadded(long value, int width);

}  // namespace numtext

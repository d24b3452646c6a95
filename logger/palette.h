// The screen palette: the colour numbers every routine that draws takes its colours from.
#pragma once

namespace logger {

// One colour number per entry; every routine that sets a colour reads it from here.
struct ScreenPalette {
    int background = 0;
    int cyan = 3;
    int red = 4;
    int magenta = 5;
    int white = 7;
    int lightBlue = 9;
    int lightGreen = 10;
    int lightCyan = 11;
    int lightRed = 12;
    int brightWhite = 15;
    int blinkYellow = 30;
    int blinkLightRed = 28;
    int blinkLightCyan = 27;
};

}  // namespace logger

// Pixel layout of the editor's generated images: the generator
// (tools/artgen) draws to these figures, the editor cuts its filmstrips by
// them and the tests check the embedded images against them. Plain C++.
#pragma once

namespace sv1art {

struct Size {
    int width;
    int height;
};

// A filmstrip: frames stacked top to bottom in each column, columns side by
// side; frame f lies in column f / framesPerColumn, row f % framesPerColumn.
struct Strip {
    int frameWidth;
    int frameHeight;
    int columns;
    int framesPerColumn;

    constexpr int frames() const { return columns * framesPerColumn; }
    constexpr Size size() const { return {frameWidth * columns, frameHeight * framesPerColumn}; }
};

// Parameter knobs (gray and red): the pointer turns clockwise through
// kKnobTravelDegrees, centred on 12 o'clock, from frame 0 to the last frame.
// The editor cuts kKnobInset pixels off every side of a frame.
inline constexpr Strip kKnobStrip{150, 150, 1, 128};
inline constexpr float kKnobTravelDegrees = 280.0f;
inline constexpr int kKnobInset = 18;

// The big wavetable knob turns without end stops: its frames make one full
// clockwise turn, and frame kBigKnobUpFrame, where the wavetable range
// starts, points straight up. The editor cuts kBigKnobInset pixels off
// every side of a frame.
inline constexpr Strip kBigKnobStrip{300, 300, 1, 128};
inline constexpr int kBigKnobUpFrame = 96;
inline constexpr int kBigKnobInset = 25;

// Pitch and modulation wheels: frame 0 is the wheel at the bottom of its
// travel, the last frame at the top.
inline constexpr Strip kWheelStrip{160, 300, 2, 53};

inline constexpr Size kHorizontalButton{300, 160};
inline constexpr Size kRoundButton{160, 160};
inline constexpr Size kLed{100, 100};

inline constexpr Size kMakerLogo{1181, 155};
inline constexpr Size kMakerLogoClassic{1640, 276};
inline constexpr Size kProductLogo{1090, 420};
inline constexpr Size kJadelineLogo{2830, 1000};

} // namespace sv1art

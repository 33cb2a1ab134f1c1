#pragma once

// The window sizes the recording screens are drawn at: a phone-sized and a desktop window.

namespace RecordingTests {

struct WindowSize {
    const char* name;
    int width;
    int height;
};

inline constexpr WindowSize ScreenSizes[] = {{"phone", 400, 700}, {"desktop", 1024, 768}};

} // namespace RecordingTests

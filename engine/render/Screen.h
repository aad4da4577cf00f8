#pragma once
// The screen: the logical size, in pixels, of the picture that cameras without a target
// texture draw into. The desktop host keeps it at the phone's portrait size whatever the
// window's size (the window shows it scaled); screen positions count from the bottom-left
// corner, y up, as touches do. Process-wide, main thread only.
namespace Engine {

inline constexpr int DEFAULT_SCREEN_WIDTH = 720;
inline constexpr int DEFAULT_SCREEN_HEIGHT = 1280;

struct Screen {
    static int width();
    static int height();
    // Sizes outside the picture bounds are refused with a log line.
    static void SetSize(int width, int height);
};

}  // namespace Engine

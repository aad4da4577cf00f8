/*
 * Keeps one screen size for the whole process, read through two getters and replaced by a checked
 * setter.
 */
#include "engine/render/Screen.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Picture.h"

namespace Engine {

namespace {
int g_width = DEFAULT_SCREEN_WIDTH;
int g_height = DEFAULT_SCREEN_HEIGHT;
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}

void Screen::SetSize(int width, int height) {
    if (!IsPictureSizeAllowed(width, height)) {
        Log::Error("Screen::SetSize: " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not an allowed picture size; the screen stays " + std::to_string(g_width) +
                   "x" + std::to_string(g_height));
        // Leaves before either global is written, so a refused call never pairs a new width with
        // the old height.
        return;
    }
    g_width = width;
    g_height = height;
}

}  // namespace Engine

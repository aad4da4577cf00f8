/*
 * Maps a frame number to its cell's rectangle in texture fractions.
 */
#include "engine/ui/TextureImage.h"

#include <algorithm>

namespace Engine::UI {

UiRect SheetCell(int frame, int columns, int rows) {
    const int c = std::max(columns, 1), r = std::max(rows, 1);
    const int cells = c * r;
    // In C++ % keeps the sign: frame -1 of 8 cells gives -1, then 7.
    const int f = ((frame % cells) + cells) % cells;
    const int row = f / c, column = f % c;
    // Rows count from the top but y from the bottom: frame 5 of a 4 x 2 sheet gives {0.25, 0,
    // 0.25, 0.5}.
    return {static_cast<float>(column) / c, static_cast<float>(r - 1 - row) / r, 1.0f / c,
            1.0f / r};
}

}  // namespace Engine::UI

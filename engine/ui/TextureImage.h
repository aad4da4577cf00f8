#pragma once
// A picture made while the game runs (a downloaded image, a captured drawing) in a UI
// rectangle: it shows the part `uvRect` of its texture, stretched over the rectangle and
// multiplied by color. `uvRect` is in fractions of the texture with the origin at its
// bottom-left corner, so stepping it over the cells of a sprite sheet plays the sheet. The
// texture is shared: pixels changed through it show on the next frame. Without a texture the
// element draws nothing (unlike Image, it is never a plain coloured rectangle).
#include <memory>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiGeometry.h"

namespace Engine {
class Texture;
}

namespace Engine::UI {

class TextureImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    UiRect uvRect{0, 0, 1, 1};
};

// The cell `frame` of a sheet of `columns` x `rows` equal cells, numbered row by row from the
// top-left, as a uvRect. Frames wrap around the sheet; a sheet without cells is one cell.
UiRect SheetCell(int frame, int columns, int rows);

}  // namespace Engine::UI

template <>
struct Engine::AlphaAccess<Engine::UI::TextureImage>
    : Engine::UI::GraphicAlphaAccess<Engine::UI::TextureImage> {};
template <>
struct Engine::ColorAccess<Engine::UI::TextureImage>
    : Engine::UI::GraphicColorAccess<Engine::UI::TextureImage> {};

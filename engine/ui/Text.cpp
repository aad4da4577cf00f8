/*
 * Ties the label's fields and the values of its two enums to name strings for the registry; there
 * is no layout or drawing code here.
 */
#include "engine/ui/Text.h"

#include "engine/scene/Registry.h"

namespace Engine::UI {

// Each value is listed by hand, so one added to the enum in the header needs its pair here too.
INKSTORY_ENUM(TextAnchor, "TextAnchor", {"upperLeft", TextAnchor::upperLeft},
              {"upperCenter", TextAnchor::upperCenter}, {"upperRight", TextAnchor::upperRight},
              {"middleLeft", TextAnchor::middleLeft}, {"middleCenter", TextAnchor::middleCenter},
              {"middleRight", TextAnchor::middleRight}, {"lowerLeft", TextAnchor::lowerLeft},
              {"lowerCenter", TextAnchor::lowerCenter}, {"lowerRight", TextAnchor::lowerRight});
INKSTORY_ENUM(FontStyle, "FontStyle", {"normal", FontStyle::normal}, {"bold", FontStyle::bold},
              {"italic", FontStyle::italic}, {"boldAndItalic", FontStyle::boldAndItalic});

INKSTORY_COMPONENT(Text, "Text") {
    // Names Graphic as the base instead of listing its fields again; color, which the Text
    // constructor sets, is inherited from there.
    type.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("wrap", &Text::wrap)
        .Field("balanceLines", &Text::balanceLines)
        .Field("visibleCharacters", &Text::visibleCharacters)
        .Field("shrinkToFit", &Text::shrinkToFit);
}

}  // namespace Engine::UI

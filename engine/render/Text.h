#pragma once
// Text laid out with real shaping (joined Arabic letters, ligatures), bidirectional runs and
// line breaking for every script (Japanese breaks between characters, English between words).
// Fonts come from the installed set: a character missing from the first family is drawn with
// the next family of the list, then with any installed font that has it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

// Horizontal placement in the box, following each paragraph's reading direction: `start` is
// the left edge for English and the right edge for Arabic.
enum class TextAlignment { start, center, end };
enum class TextVerticalAlignment { top, middle, bottom };

inline constexpr const char* DEFAULT_FONT_FAMILIES =
    "Noto Sans, Noto Sans Arabic, Noto Sans CJK JP, DejaVu Sans";

struct TextStyle {
    // A comma-separated family list, tried in order for each character.
    std::string fontFamily = DEFAULT_FONT_FAMILIES;
    float fontSize = 16.0f;  // pixels (em size) on the surface
    bool bold = false;
    bool italic = false;
    Color color = Color::Black();
    TextAlignment alignment = TextAlignment::start;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::top;
    // Breaks lines to fit the box width; otherwise only newlines break lines.
    bool wrap = true;
    // Multiplies the font's natural line height; 0 keeps it.
    float lineSpacing = 0.0f;
    // Wrapped text takes the narrowest width that keeps its number of lines, so the lines come
    // out even (no word left alone on the last line); the block is placed in the box as before.
    bool balanceLines = false;
    // Draws only the first this many characters (-1: all) of a text laid out whole, so a line
    // typed letter by letter never re-wraps or moves as it grows. A combining mark shows with
    // the letter it sits on.
    int visibleCharacters = -1;
    // BCP 47 language ("ja", "zh-CN", "ar"); picks regional glyph forms and line-break rules.
    std::string language;
    // Text that would spill out of its box (lines taller than it, a word or an unwrapped line
    // wider than it) is drawn at the largest size down to half of fontSize at which it fits,
    // so a longer translation keeps inside the place made for it.
    bool shrinkToFit = false;
};

struct TextLayoutData;

// A text shaped once and drawn many times (DrawSurface::DrawText). Changing the text, style or
// box lays it out again. Invalid UTF-8 is replaced by U+FFFD with a warning.
class TextLayout {
public:
    TextLayout();
    TextLayout(std::string_view utf8, const TextStyle& style, float boxWidth = 0,
               float boxHeight = 0);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    void SetText(std::string_view utf8);
    void SetStyle(const TextStyle& style);
    // The box the text is placed in: the width wraps and aligns, the height aligns vertically.
    // 0 means unbounded (no wrapping, aligned at the box origin).
    void SetBoxSize(float width, float height);
    // The colour takes no part in the layout: a fading text keeps its shaping.
    void SetColor(Color color);

    const std::string& Text() const;
    const TextStyle& Style() const;
    float BoxWidth() const;
    float BoxHeight() const;

    // Size of the laid-out text (line boxes, not ink) in pixels.
    Vec2 Size() const;
    int LineCount() const;
    // The text of each line as it was broken, with the spaces at its ends.
    std::vector<std::string> Lines() const;
    // True when the first paragraph reads right to left.
    bool isRightToLeft() const;
    // Characters for which no installed font has a glyph; they are drawn as boxes.
    int MissingGlyphCount() const;
    // The size the text is drawn at: the style's, or less when it shrank to fit its box.
    float FontSize() const;

private:
    friend class DrawSurface;
    std::unique_ptr<TextLayoutData> data_;
};

// Characters of `utf8` that no installed font can draw with this style's families. Control
// characters such as newlines do not count.
int CountMissingGlyphs(std::string_view utf8, const TextStyle& style = {});

// The families of the fonts the layout draws `utf8` with: those of the style's list, and any
// other installed font that stood in for characters the list lacks.
std::vector<std::string> FontFamiliesUsed(std::string_view utf8, const TextStyle& style = {});

// How many times text has been shaped and broken into lines so far: every layout, and each
// try of the searches that shrink a text to fit or balance its lines (tests, statistics).
int64_t TextShapingCount();

// The default families with the CJK face of `language` (BCP 47) before the others, so Chinese
// and Korean texts get their own glyph forms. A style left on DEFAULT_FONT_FAMILIES is drawn
// with these.
std::string DefaultFontFamilies(std::string_view language);

// The language of the player's texts, for labels that name none; the game sets it when the
// player's language changes. Main thread.
void SetTextLanguage(std::string language);
const std::string& TextLanguage();

}  // namespace Engine

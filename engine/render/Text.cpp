#include "engine/render/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/TextInternal.h"

namespace Engine {

namespace {

constexpr float MAX_FONT_SIZE = 2048.0f;

int64_t g_shapings = 0;

// One context for every layout: unhinted outlines and unrounded glyph positions, so text keeps
// its shape and width under any transform and at any size.
PangoContext* SharedContext() {
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return context;
}

// Reports a text once per run, however often it is laid out; bounded so a stream of distinct
// broken texts cannot grow memory without end.
bool FirstReport(const std::string& key) {
    static std::unordered_set<std::string> reported;
    if (reported.size() >= 4096) return false;
    return reported.insert(key).second;
}

std::string Excerpt(const std::string& text) {
    if (text.size() <= 60) return text;
    const char* end = g_utf8_find_prev_char(text.c_str(), text.c_str() + 60);
    return std::string(text.c_str(), end ? end : text.c_str()) + "...";
}

// Valid UTF-8 without NUL bytes, which pango would stop at or refuse.
std::string CleanText(std::string_view utf8, bool report) {
    std::string text(utf8);
    bool changed = false;
    if (text.find('\0') != std::string::npos) {
        std::erase(text, '\0');
        changed = true;
    }
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        text = valid;
        g_free(valid);
        changed = true;
    }
    if (changed && report && FirstReport("utf8:" + text))
        Log::Warning("Text is not valid UTF-8; broken bytes are drawn as U+FFFD: \"" +
                     Excerpt(text) + "\"");
    return text;
}

// Past the combining marks that follow `at`: a mark is drawn with its base letter or not at all.
const char* SkipMarks(const char* at, const char* end) {
    while (at < end) {
        const GUnicodeType type = g_unichar_type(g_utf8_get_char(at));
        if (type != G_UNICODE_NON_SPACING_MARK && type != G_UNICODE_SPACING_MARK &&
            type != G_UNICODE_ENCLOSING_MARK)
            break;
        at = g_utf8_next_char(at);
    }
    return at;
}

struct CjkFace {
    const char* face;
    bool cjkLanguage;  // the language is written in that face's script
};

CjkFace CjkFaceOf(std::string_view language) {
    std::string tag(language);
    std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) {
        return c == '_' ? '-' : static_cast<char>(g_ascii_tolower(static_cast<char>(c)));
    });
    const auto starts = [&](const char* prefix) { return tag.rfind(prefix, 0) == 0; };
    if (starts("ko")) return {"Noto Sans CJK KR", true};
    if (starts("zh-tw") || starts("zh-hant") || starts("zh-hk")) return {"Noto Sans CJK TC", true};
    if (starts("zh")) return {"Noto Sans CJK SC", true};
    return {"Noto Sans CJK JP", starts("ja")};
}

// Ellipses and dashes that Chinese, Japanese and Korean set as full-width marks, centred on
// the line; the Latin face, first in the list, has them too, but sitting on the baseline.
bool IsCjkSetMark(gunichar c) {
    return c == 0x2026 || c == 0x2025 || c == 0x22EF || c == 0x2014 || c == 0x2015;
}

// Korean breaks a line between words, never inside one as pango would between two syllables.
// Breaks stay allowed at spaces, and inside words of other scripts.
void KeepKoreanWordsWhole(PangoAttrList* attributes, const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* at = begin; at < end;) {
        if (g_unichar_isspace(g_utf8_get_char(at))) {
            at = g_utf8_next_char(at);
            continue;
        }
        const char* word = at;
        bool hangul = false;
        for (; at < end && !g_unichar_isspace(g_utf8_get_char(at)); at = g_utf8_next_char(at))
            hangul = hangul || g_unichar_get_script(g_utf8_get_char(at)) == G_UNICODE_SCRIPT_HANGUL;
        if (!hangul) continue;
        PangoAttribute* whole = pango_attr_allow_breaks_new(FALSE);
        whole->start_index = static_cast<guint>(word - begin);
        whole->end_index = static_cast<guint>(at - begin);
        pango_attr_list_insert(attributes, whole);
    }
}

void ApplyStyle(PangoLayout* layout, const TextStyle& style, const std::string& text) {
    PangoFontDescription* font = pango_font_description_new();
    const std::string families = style.fontFamily == DEFAULT_FONT_FAMILIES
                                     ? DefaultFontFamilies(style.language)
                                     : style.fontFamily;
    pango_font_description_set_family(font, families.c_str());
    // NaN and nonsense sizes become the nearest sane one.
    const float size = style.fontSize > 0.1f ? std::min(style.fontSize, MAX_FONT_SIZE) : 0.1f;
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    PangoAttrList* attributes = pango_attr_list_new();
    if (!style.language.empty())
        pango_attr_list_insert(attributes, pango_attr_language_new(
                                               pango_language_from_string(style.language.c_str())));
    if (const CjkFace cjk = CjkFaceOf(style.language);
        cjk.cjkLanguage && style.fontFamily == DEFAULT_FONT_FAMILIES) {
        for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
            if (!IsCjkSetMark(g_utf8_get_char(at))) continue;
            PangoAttribute* face = pango_attr_family_new(cjk.face);
            face->start_index = static_cast<guint>(at - text.data());
            face->end_index = static_cast<guint>(g_utf8_next_char(at) - text.data());
            pango_attr_list_insert(attributes, face);
        }
    }
    KeepKoreanWordsWhole(attributes, text);
    if (style.visibleCharacters >= 0) {
        const glong total = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
        if (style.visibleCharacters < total) {
            // A colour attribute does not take part in shaping, so the hidden rest keeps its place.
            const char* from =
                SkipMarks(g_utf8_offset_to_pointer(text.data(), style.visibleCharacters),
                          text.data() + text.size());
            PangoAttribute* hidden = pango_attr_foreground_alpha_new(1);
            hidden->start_index = static_cast<guint>(from - text.data());
            hidden->end_index = PANGO_ATTR_INDEX_TO_TEXT_END;
            pango_attr_list_insert(attributes, hidden);
        }
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);

    // With automatic direction pango swaps left and right for right-to-left paragraphs, which
    // makes LEFT mean "start".
    pango_layout_set_auto_dir(layout, TRUE);
    pango_layout_set_alignment(layout, style.alignment == TextAlignment::start ? PANGO_ALIGN_LEFT
                                       : style.alignment == TextAlignment::center
                                           ? PANGO_ALIGN_CENTER
                                           : PANGO_ALIGN_RIGHT);
    pango_layout_set_line_spacing(layout, std::max(style.lineSpacing, 0.0f));
}

bool FirstLineIsRightToLeft(PangoLayout* layout) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    return line && line->resolved_dir == PANGO_DIRECTION_RTL;
}

// The narrowest wrap width (to a pixel) that breaks the text into no more lines than
// `boxWidth` does; the layout is left set to it.
float BalancedWidth(PangoLayout* layout, float boxWidth) {
    const int lines = pango_layout_get_line_count(layout);
    if (lines < 2) return boxWidth;
    float lo = 1, hi = boxWidth;
    while (hi - lo > 1) {
        const float mid = (lo + hi) / 2;
        pango_layout_set_width(layout, static_cast<int>(mid * PANGO_SCALE));
        ++g_shapings;
        (pango_layout_get_line_count(layout) > lines ? lo : hi) = mid;
    }
    pango_layout_set_width(layout, static_cast<int>(hi * PANGO_SCALE));
    return hi;
}

}  // namespace

TextLayoutData::TextLayoutData() : layout(pango_layout_new(SharedContext())) {}
TextLayoutData::~TextLayoutData() {
    g_object_unref(layout);
}

namespace {

// Whether the text at this size keeps inside the box without splitting a word: lines broken
// only between words (or between characters of scripts written without spaces) fit its width,
// and their height its height.
bool FitsBox(PangoLayout* layout, const TextStyle& style, const std::string& text, float boxWidth,
             float boxHeight, bool wrapping) {
    ApplyStyle(layout, style, text);
    pango_layout_set_width(layout, wrapping ? static_cast<int>(boxWidth * PANGO_SCALE) : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    ++g_shapings;
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Half a pixel for the rounding of line heights and advances.
    return static_cast<float>(logical.width) / PANGO_SCALE <= boxWidth + 0.5f &&
           (boxHeight <= 0 || static_cast<float>(logical.height) / PANGO_SCALE <= boxHeight + 0.5f);
}

// What decides whether a text fits its box once the font size is taken out: the text, its
// face and the box measured in font sizes. Unhinted, unrounded text scales with its size, so
// a label that grows and shrinks (a pop, a breath) meets the same answers at nearby sizes;
// only the half pixel of slack does not scale, so the answers are shared within steps of a
// sixteenth of an octave (4.4 %), where that slack moves by a hundredth of a pixel at most.
std::string FitKey(const TextStyle& style, const std::string& text, float boxWidth,
                   float boxHeight, bool wrapping) {
    const auto perSize = [&](float box) {
        return std::to_string(std::lround(static_cast<double>(box) / style.fontSize * 65536.0));
    };
    const long sizeStep = std::lround(std::log2(static_cast<double>(style.fontSize)) * 16.0);
    return text + '\0' + style.fontFamily + '\0' + style.language + '\0' +
           std::to_string(style.bold) + std::to_string(style.italic) + std::to_string(wrapping) +
           '\0' + std::to_string(style.lineSpacing) + '\0' + perSize(boxWidth) + '\0' +
           perSize(boxHeight) + '\0' + std::to_string(sizeStep);
}

// The fits and misses of each search, by FitKey: replaying them repeats the search's own
// arithmetic at a new size without laying the text out again and again.
std::unordered_map<std::string, std::vector<bool>>& FitAnswers() {
    static std::unordered_map<std::string, std::vector<bool>> answers;
    return answers;
}
constexpr size_t MAX_FIT_ANSWERS = 1024;

// The largest size, from the style's down to MIN_SHRINK of it, at which the text fits the box;
// the smallest when none does.
float FittedFontSize(PangoLayout* layout, TextStyle style, const std::string& text, float boxWidth,
                     float boxHeight, bool wrapping) {
    constexpr float MIN_SHRINK = 0.5f;
    auto& answers = FitAnswers();
    const std::string key = FitKey(style, text, boxWidth, boxHeight, wrapping);
    const auto known = answers.find(key);
    size_t replayed = 0;
    std::vector<bool> asked;
    const auto fits = [&](float size) {
        if (known != answers.end() && replayed < known->second.size())
            return static_cast<bool>(known->second[replayed++]);
        style.fontSize = size;
        asked.push_back(FitsBox(layout, style, text, boxWidth, boxHeight, wrapping));
        return static_cast<bool>(asked.back());
    };
    const float full = style.fontSize;
    float fitted = full;
    if (!fits(full)) {
        float lo = full * MIN_SHRINK, hi = full;
        if (fits(lo)) {
            // To a hundredth of the size: a step no eye sees.
            while (hi - lo > full * 0.01f) {
                const float mid = (lo + hi) / 2;
                (fits(mid) ? lo : hi) = mid;
            }
        }
        fitted = lo;
    }
    if (known == answers.end() || !asked.empty()) {
        std::vector<bool> all;
        if (known != answers.end())
            all.assign(known->second.begin(), known->second.begin() + static_cast<long>(replayed));
        all.insert(all.end(), asked.begin(), asked.end());
        if (answers.size() >= MAX_FIT_ANSWERS) answers.clear();
        answers[key] = std::move(all);
    }
    return fitted;
}

// The balanced width of each text, face, size and box laid out lately: a text typed letter by
// letter or fading is laid out again at the same size, and its lines break the same way, so
// the search need not be run again. Exact keys, so the width is the one the search finds.
float KeptBalancedWidth(PangoLayout* layout, const TextStyle& style, const std::string& text,
                        float boxWidth) {
    static std::unordered_map<std::string, float> widths;
    constexpr size_t MAX_WIDTHS = 1024;
    const auto bits = [](float value) {
        uint32_t b = 0;
        std::memcpy(&b, &value, sizeof b);
        return std::to_string(b);
    };
    const std::string key = text + '\0' + style.fontFamily + '\0' + style.language + '\0' +
                            std::to_string(style.bold) + std::to_string(style.italic) + '\0' +
                            bits(style.lineSpacing) + '\0' + bits(style.fontSize) + '\0' +
                            bits(boxWidth);
    if (const auto known = widths.find(key); known != widths.end()) {
        if (known->second < boxWidth)
            pango_layout_set_width(layout, static_cast<int>(known->second * PANGO_SCALE));
        return known->second;
    }
    const float width = BalancedWidth(layout, boxWidth);
    if (widths.size() >= MAX_WIDTHS) widths.clear();
    widths.emplace(key, width);
    return width;
}

}  // namespace

void TextLayoutData::Relayout() {
    const bool wrapping = style.wrap && boxWidth > 0;
    TextStyle drawn = style;
    if (style.shrinkToFit && boxWidth > 0)
        drawn.fontSize = FittedFontSize(layout, style, text, boxWidth, boxHeight, wrapping);
    fontSize = drawn.fontSize;
    ApplyStyle(layout, drawn, text);
    pango_layout_set_width(layout, wrapping ? static_cast<int>(boxWidth * PANGO_SCALE) : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    ++g_shapings;
    float wrapWidth = boxWidth;
    if (wrapping && style.balanceLines) wrapWidth = KeptBalancedWidth(layout, drawn, text, boxWidth);

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const float width = static_cast<float>(logical.width) / PANGO_SCALE;
    const float height = static_cast<float>(logical.height) / PANGO_SCALE;
    offsetX = 0;
    offsetY = 0;
    // Pango aligns inside its wrap width (the extents then start at the aligned position);
    // unwrapped text is placed in the box here.
    if (wrapping && wrapWidth < boxWidth) {
        // Pango aligned the lines inside the narrower width; that width goes where the box says.
        const float room = boxWidth - wrapWidth;
        const bool rtl = FirstLineIsRightToLeft(layout);
        offsetX = style.alignment == TextAlignment::center ? room / 2
                  : (style.alignment == TextAlignment::start) == rtl ? room
                                                                     : 0;
    }
    if (!wrapping && boxWidth > 0) {
        offsetX = -static_cast<float>(logical.x) / PANGO_SCALE;
        const float room = boxWidth - width;
        const bool rtl = FirstLineIsRightToLeft(layout);
        switch (style.alignment) {
            case TextAlignment::start:
                offsetX += rtl ? room : 0;
                break;
            case TextAlignment::center:
                offsetX += room / 2;
                break;
            case TextAlignment::end:
                offsetX += rtl ? 0 : room;
                break;
        }
    }
    if (boxHeight > 0) {
        const float room = boxHeight - height;
        offsetY = style.verticalAlignment == TextVerticalAlignment::top      ? 0
                  : style.verticalAlignment == TextVerticalAlignment::middle ? room / 2
                                                                             : room;
    }

    missingGlyphs = pango_layout_get_unknown_glyphs_count(layout);
    if (missingGlyphs > 0 && FirstReport("glyphs:" + style.fontFamily + "\n" + text))
        Log::Warning("Text has " + std::to_string(missingGlyphs) +
                     " character(s) that no installed font can draw (families \"" +
                     style.fontFamily + "\"); they show as boxes: \"" + Excerpt(text) + "\"");
}

TextLayout::TextLayout() : data_(std::make_unique<TextLayoutData>()) {
    data_->Relayout();
}

TextLayout::TextLayout(std::string_view utf8, const TextStyle& style, float boxWidth,
                       float boxHeight)
    : data_(std::make_unique<TextLayoutData>()) {
    data_->text = CleanText(utf8, true);
    data_->style = style;
    data_->boxWidth = std::max(boxWidth, 0.0f);
    data_->boxHeight = std::max(boxHeight, 0.0f);
    data_->Relayout();
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::SetText(std::string_view utf8) {
    std::string text = CleanText(utf8, true);
    if (text == data_->text) return;
    data_->text = std::move(text);
    data_->Relayout();
}

void TextLayout::SetStyle(const TextStyle& style) {
    data_->style = style;
    data_->Relayout();
}

void TextLayout::SetBoxSize(float width, float height) {
    data_->boxWidth = std::max(width, 0.0f);
    data_->boxHeight = std::max(height, 0.0f);
    data_->Relayout();
}

void TextLayout::SetColor(Color color) {
    data_->style.color = color;
}

const std::string& TextLayout::Text() const {
    return data_->text;
}
const TextStyle& TextLayout::Style() const {
    return data_->style;
}
float TextLayout::BoxWidth() const {
    return data_->boxWidth;
}
float TextLayout::BoxHeight() const {
    return data_->boxHeight;
}

Vec2 TextLayout::Size() const {
    PangoRectangle logical;
    pango_layout_get_extents(data_->layout, nullptr, &logical);
    return {static_cast<float>(logical.width) / PANGO_SCALE,
            static_cast<float>(logical.height) / PANGO_SCALE};
}

int TextLayout::LineCount() const {
    return pango_layout_get_line_count(data_->layout);
}
std::vector<std::string> TextLayout::Lines() const {
    std::vector<std::string> lines;
    const char* text = pango_layout_get_text(data_->layout);
    for (GSList* l = pango_layout_get_lines_readonly(data_->layout); l; l = l->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(l->data);
        lines.emplace_back(text + line->start_index, static_cast<size_t>(line->length));
    }
    return lines;
}
bool TextLayout::isRightToLeft() const {
    return FirstLineIsRightToLeft(data_->layout);
}
int TextLayout::MissingGlyphCount() const {
    return data_->missingGlyphs;
}
float TextLayout::FontSize() const {
    return data_->fontSize;
}

int CountMissingGlyphs(std::string_view utf8, const TextStyle& style) {
    const std::string text = CleanText(utf8, false);
    PangoLayout* layout = pango_layout_new(SharedContext());
    ApplyStyle(layout, style, text);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    const int missing = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    return missing;
}

std::vector<std::string> FontFamiliesUsed(std::string_view utf8, const TextStyle& style) {
    const std::string text = CleanText(utf8, false);
    PangoLayout* layout = pango_layout_new(SharedContext());
    ApplyStyle(layout, style, text);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    std::vector<std::string> families;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (!run || !run->item->analysis.font) continue;
        PangoFontDescription* described = pango_font_describe(run->item->analysis.font);
        const char* family = pango_font_description_get_family(described);
        if (family && std::find(families.begin(), families.end(), family) == families.end())
            families.emplace_back(family);
        pango_font_description_free(described);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    g_object_unref(layout);
    return families;
}

int64_t TextShapingCount() {
    return g_shapings;
}

std::string DefaultFontFamilies(std::string_view language) {
    return std::string("Noto Sans, Noto Sans Arabic, ") + CjkFaceOf(language).face + ", DejaVu Sans";
}

namespace {
std::string& TextLanguageSlot() {
    static std::string language;
    return language;
}
}  // namespace

void SetTextLanguage(std::string language) {
    TextLanguageSlot() = std::move(language);
}

const std::string& TextLanguage() {
    return TextLanguageSlot();
}

}  // namespace Engine

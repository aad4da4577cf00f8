#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/DrawSurface.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Text.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine {
namespace {

using namespace RenderTesting;

constexpr const char* ENGLISH =
    "The quick brown fox jumps over the lazy dog while the cat watches from the fence.";
constexpr const char* ARABIC = "مرحبا بك في اللعبة، ارسم الكلب";
constexpr const char* JAPANESE =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";

TextStyle Style(float size, TextAlignment alignment = TextAlignment::start) {
    TextStyle style;
    style.fontSize = size;
    style.alignment = alignment;
    return style;
}

// Ink of a text drawn in black on a white picture, in surface coordinates.
InkBounds DrawAndFindInk(const TextLayout& layout, int width, int height) {
    Picture p = Picture::Create(width, height, PictureFormat::rgba32, WHITE);
    DrawSurface surface(p);
    surface.DrawText(layout, {0, 0});
    return FindInk(p, WHITE);
}

TEST(TextTest, EveryScriptOfTheGameHasGlyphs) {
    for (const char* text : {ENGLISH, ARABIC, JAPANESE, "Ñandú, über, ça va", "日本語", "عربى",
                             "Русский", "한국어", "简体中文"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CountMissingGlyphs(text), 0);
    }
}

TEST(TextTest, CharactersNoFontHasAreCountedAndReportedOnce) {
    // U+10FFFD is a private-use character no font ships.
    const std::string text = "ok \xF4\x8F\xBF\xBD and \xF4\x8F\xBF\xBC";
    EXPECT_EQ(CountMissingGlyphs(text), 2);
    EXPECT_EQ(CountMissingGlyphs("line one\nline two\ttab"), 0);

    Log::SetConsoleEnabled(false);
    LogCapture log;
    const TextLayout first(text, Style(20));
    const TextLayout second(text, Style(20));
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(first.MissingGlyphCount(), 2);
    EXPECT_EQ(log.Count(LogLevel::warning), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::warning, "2 character(s) that no installed font can draw"))
        << log.Dump();
    // What can be drawn still is: the Latin letters and boxes for the rest.
    EXPECT_GT(DrawAndFindInk(first, 300, 40).count, 50);
}

TEST(TextTest, LongTextWrapsToTheBoxWidth) {
    const TextLayout wrapped(ENGLISH, Style(20), 200);
    EXPECT_GT(wrapped.LineCount(), 2);
    EXPECT_LE(wrapped.Size().x, 200.0f);
    const InkBounds ink = DrawAndFindInk(wrapped, 240, 300);
    EXPECT_LE(ink.right, 200);
    EXPECT_GT(ink.bottom, 3 * 20);

    TextStyle single = Style(20);
    single.wrap = false;
    const TextLayout unwrapped(ENGLISH, single, 200);
    EXPECT_EQ(unwrapped.LineCount(), 1);
    EXPECT_GT(unwrapped.Size().x, 400.0f);

    const TextLayout lines("one\ntwo\nthree", Style(20));
    EXPECT_EQ(lines.LineCount(), 3);
}

TEST(TextTest, BalancedLinesLeaveNoWordAloneAndStayInTheBox) {
    // At 250 pixels the hint breaks with its last word alone.
    const char* hint = "Tap the apples from left to right";
    const TextLayout plain(hint, Style(24, TextAlignment::center), 250);
    TextStyle even = Style(24, TextAlignment::center);
    even.balanceLines = true;
    const TextLayout balanced(hint, even, 250);
    ASSERT_EQ(plain.LineCount(), 2);
    EXPECT_EQ(balanced.LineCount(), 2) << "balancing never adds a line";
    TextStyle oneLineStyle = Style(24);
    oneLineStyle.wrap = false;
    EXPECT_LT(balanced.Size().x, TextLayout("Tap the apples from left", oneLineStyle).Size().x)
        << "the first line gave \"left\" to the last, so \"right\" is not alone";
    // Still centred in the 250-pixel box: as much room on the left as on the right.
    const InkBounds ink = DrawAndFindInk(balanced, 250, 100);
    EXPECT_NEAR(ink.left, 249 - ink.right, 6);

    // One line, Japanese and right-to-left text keep their layout rules.
    const TextLayout oneLine("Short", even, 250);
    EXPECT_EQ(oneLine.LineCount(), 1);
    TextStyle evenJa = even;
    evenJa.language = "ja";
    const TextLayout japanese(JAPANESE, evenJa, 150);
    EXPECT_EQ(japanese.LineCount(), TextLayout(JAPANESE, Style(24), 150).LineCount());
    EXPECT_LE(japanese.Size().x, 150.0f);
    TextStyle evenStart = Style(24);
    evenStart.balanceLines = true;
    const TextLayout arabic("مرحبا بك في اللعبة، ارسم الكلب وارسم القطة أيضا", evenStart, 300);
    const InkBounds arabicInk = DrawAndFindInk(arabic, 300, 120);
    EXPECT_GT(arabicInk.right, 290) << "right-to-left text still starts at the right edge";
}

TEST(TextTest, AHiddenTailKeepsTheLayoutOfTheWholeText) {
    TextStyle style = Style(20);
    const TextLayout whole(ENGLISH, style, 200);
    const InkBounds wholeInk = DrawAndFindInk(whole, 240, 300);
    struct Case {
        int visible;
        bool allInk;
    };
    for (Case c : {Case{-1, true}, Case{0, false}, Case{12, false}, Case{60, false}, Case{1000, true}}) {
        SCOPED_TRACE(c.visible);
        TextStyle typed = style;
        typed.visibleCharacters = c.visible;
        const TextLayout partial(ENGLISH, typed, 200);
        EXPECT_EQ(partial.LineCount(), whole.LineCount());
        EXPECT_EQ(partial.Size().x, whole.Size().x);
        const InkBounds ink = DrawAndFindInk(partial, 240, 300);
        if (c.allInk) {
            EXPECT_EQ(ink.count, wholeInk.count);
        } else if (c.visible == 0) {
            EXPECT_EQ(ink.count, 0);
        } else {
            EXPECT_GT(ink.count, 0);
            EXPECT_LT(ink.count, wholeInk.count);
            // The shown letters sit where they sit in the whole line.
            EXPECT_EQ(ink.left, wholeInk.left);
            EXPECT_GE(ink.top, wholeInk.top);
        }
    }
    // Twelve letters fit on the first line: nothing below it is drawn.
    TextStyle first = style;
    first.visibleCharacters = 12;
    EXPECT_LT(DrawAndFindInk(TextLayout(ENGLISH, first, 200), 240, 300).bottom, 30);
}

TEST(TextTest, JapaneseBreaksBetweenCharacters) {
    // No spaces at all: the lines must still fit the box.
    TextStyle style = Style(24);
    style.language = "ja";
    const TextLayout layout(JAPANESE, style, 150);
    EXPECT_GE(layout.LineCount(), 4);
    EXPECT_LE(layout.Size().x, 150.0f);
    EXPECT_EQ(layout.MissingGlyphCount(), 0);
    // The ideographic full stop may not start a line (kinsoku); every line is non-empty ink.
    const InkBounds ink = DrawAndFindInk(layout, 160, 400);
    EXPECT_LE(ink.right, 150);
    EXPECT_GT(ink.count, 500);
}

TEST(TextTest, ArabicRunsRightToLeftFromTheRightEdge) {
    const TextLayout arabic(ARABIC, Style(24), 400);
    EXPECT_TRUE(arabic.isRightToLeft());
    const InkBounds ink = DrawAndFindInk(arabic, 400, 60);
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.right, 390);  // start alignment of a right-to-left paragraph
    EXPECT_GT(ink.left, 60);

    const TextLayout english("Draw the dog", Style(24), 400);
    EXPECT_FALSE(english.isRightToLeft());
    const InkBounds latin = DrawAndFindInk(english, 400, 60);
    EXPECT_LE(latin.left, 4);
    EXPECT_LT(latin.right, 300);

    // Without wrapping the box still places the paragraph at its start.
    TextStyle single = Style(24);
    single.wrap = false;
    EXPECT_GE(DrawAndFindInk(TextLayout(ARABIC, single, 400), 400, 60).right, 390);
}

TEST(TextTest, ArabicLettersJoin) {
    // Joined (initial, medial, final) forms of beh are much narrower than the isolated form
    // that unshaped text would repeat.
    const float isolated = TextLayout("ب", Style(40)).Size().x;
    const float joined = TextLayout("بببب", Style(40)).Size().x;
    EXPECT_LT(joined, 3.0f * isolated) << "isolated " << isolated << " joined " << joined;
}

TEST(TextTest, AlignmentPlacesTextInTheBox) {
    struct Case {
        TextAlignment horizontal;
        TextVerticalAlignment vertical;
        bool wrap;
    };
    const Case cases[] = {
        {TextAlignment::start, TextVerticalAlignment::top, true},
        {TextAlignment::center, TextVerticalAlignment::middle, true},
        {TextAlignment::end, TextVerticalAlignment::bottom, true},
        {TextAlignment::center, TextVerticalAlignment::top, false},
        {TextAlignment::end, TextVerticalAlignment::middle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.horizontal)) + "/" +
                     std::to_string(static_cast<int>(c.vertical)) + (c.wrap ? " wrap" : ""));
        TextStyle style = Style(24, c.horizontal);
        style.verticalAlignment = c.vertical;
        style.wrap = c.wrap;
        const TextLayout layout("Hello", style, 400, 200);
        const InkBounds ink = DrawAndFindInk(layout, 400, 200);
        ASSERT_GT(ink.count, 0);
        switch (c.horizontal) {
            case TextAlignment::start:
                EXPECT_LE(ink.left, 4);
                break;
            case TextAlignment::center:
                EXPECT_NEAR((ink.left + ink.right) / 2.0, 200, 4);
                break;
            case TextAlignment::end:
                EXPECT_GE(ink.right, 394);
                break;
        }
        // The ink of "Hello" sits between the line's ascent and its baseline.
        switch (c.vertical) {
            case TextVerticalAlignment::top:
                EXPECT_LE(ink.top, 12);
                break;
            case TextVerticalAlignment::middle:
                EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 100, 8);
                break;
            case TextVerticalAlignment::bottom:
                EXPECT_GE(ink.bottom, 185);
                break;
        }
    }
}

TEST(TextTest, ChangingTheLayoutLaysItOutAgain) {
    TextLayout layout("short", Style(20), 100);
    const float shortWidth = layout.Size().x;
    layout.SetText(ENGLISH);
    EXPECT_GT(layout.LineCount(), 1);
    layout.SetBoxSize(2000, 0);
    EXPECT_EQ(layout.LineCount(), 1);
    layout.SetStyle(Style(40));
    EXPECT_GT(layout.Size().y, 40.0f);
    layout.SetText("short");
    EXPECT_GT(layout.Size().x, 1.5f * shortWidth);
    EXPECT_EQ(layout.Text(), "short");
    EXPECT_EQ(layout.BoxWidth(), 2000);
}

TEST(TextTest, BrokenTextIsRepairedAndDrawn) {
    Log::SetConsoleEnabled(false);
    LogCapture log;
    const char raw[] = "bad \xC3\x28 bytes\0and nul";
    const TextLayout layout(std::string(raw, sizeof raw - 1), Style(20));
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "not valid UTF-8")) << log.Dump();
    EXPECT_EQ(layout.Text(), "bad \xEF\xBF\xBD( bytesand nul");
    EXPECT_GT(DrawAndFindInk(layout, 300, 40).count, 50);

    const TextLayout empty("", Style(20), 100, 50);
    EXPECT_EQ(empty.Size().x, 0.0f);
    EXPECT_EQ(DrawAndFindInk(empty, 100, 50).count, 0);

    TextStyle nonsense = Style(std::numeric_limits<float>::quiet_NaN());
    const TextLayout tiny("still fine", nonsense, 100);
    EXPECT_LT(tiny.Size().y, 2.0f);
}

TEST(TextTest, ChineseAndKoreanWrapAndBalanceInTheBox) {
    struct Case {
        const char* text;
        const char* language;
    };
    const Case cases[] = {
        // No spaces: breaks fall between characters.
        {"从左到右点苹果，再把最后一个苹果放进篮子里吧！", "zh-cn"},
        // Spaces between words, Hangul syllables in between.
        {"사과를 왼쪽부터 차례로 눌러요. 마지막 사과는 바구니에 넣어요!", "ko"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle plainStyle = Style(24, TextAlignment::center);
        plainStyle.language = c.language;
        TextStyle evenStyle = plainStyle;
        evenStyle.balanceLines = true;
        const TextLayout plain(c.text, plainStyle, 230);
        const TextLayout even(c.text, evenStyle, 230);
        ASSERT_GE(plain.LineCount(), 2);
        EXPECT_LE(plain.Size().x, 230.0f);
        EXPECT_EQ(even.LineCount(), plain.LineCount()) << "balancing never adds a line";
        EXPECT_LE(even.Size().x, 230.0f);
        EXPECT_EQ(even.MissingGlyphCount(), 0);
        EXPECT_LE(DrawAndFindInk(even, 240, 200).right, 232);
    }
}

TEST(TextTest, ShrinkToFitKeepsTextInsideItsBox) {
    struct Case {
        const char* what;
        const char* text;
        float width, height;
        bool wrap;
        bool shrinks;
    };
    const Case cases[] = {
        {"fits as it is", "Bravo !", 300, 60, true, false},
        {"too many lines", "Tire une goupille pour faire tomber la clé dans le coffre", 260, 60, true, true},
        {"one word wider than the box", "Anticonstitutionnellement", 200, 200, true, true},
        {"an unwrapped line too long", "Chargement du niveau suivant", 250, 0, false, true},
        {"Chinese lines too tall", "拔掉一根插销，让钥匙掉进宝箱，然后打开宝箱", 200, 60, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle style = Style(24);
        style.wrap = c.wrap;
        style.shrinkToFit = true;
        const TextLayout fitted(c.text, style, c.width, c.height);
        style.shrinkToFit = false;
        const TextLayout plain(c.text, style, c.width, c.height);
        EXPECT_EQ(plain.FontSize(), 24.0f);
        if (!c.shrinks) {
            EXPECT_EQ(fitted.FontSize(), 24.0f);
            EXPECT_EQ(fitted.Size().y, plain.Size().y);
            continue;
        }
        EXPECT_LT(fitted.FontSize(), 24.0f);
        EXPECT_GE(fitted.FontSize(), 12.0f) << "never below half";
        EXPECT_LE(fitted.Size().x, c.width + 0.5f);
        if (c.height > 0) EXPECT_LE(fitted.Size().y, c.height + 0.5f);
        // The largest size that fits: a little larger spills out.
        TextStyle larger = style;
        larger.fontSize = fitted.FontSize() * 1.03f;
        larger.wrap = c.wrap;
        const TextLayout over(c.text, larger, c.width, c.height);
        EXPECT_TRUE(over.Size().y > c.height + 0.5f || over.Size().x > c.width + 0.5f ||
                    over.LineCount() > fitted.LineCount())
            << fitted.FontSize();
    }
    // What fits at no size down to half is drawn at half, the smallest it goes.
    TextStyle style = Style(24);
    style.shrinkToFit = true;
    EXPECT_EQ(TextLayout(ENGLISH, style, 80, 20).FontSize(), 12.0f);
}

// A label that pops and breathes is laid out at a new size every frame with a box scaled
// alike; the sizes it shrinks to must stay the largest that fit at each of them, and a box of
// another shape must not take the answers of the first.
TEST(TextTest, ShrinkingToFitFollowsALabelThatGrowsAndShrinks) {
    struct Case {
        const char* what;
        const char* text;
        float width, height;
        bool wrap;
    };
    const Case cases[] = {
        {"the win screen's praise", "Inky is proud of you!", 560, 190, true},
        {"too many lines", "Tire une goupille pour faire tomber la clé dans le coffre", 260 * 3.3f,
         60 * 3.3f, true},
        {"an unwrapped line too long", "Chargement du niveau suivant", 250 * 3.3f, 0, false},
        {"Chinese lines too tall", "拔掉一根插销，让钥匙掉进宝箱，然后打开宝箱", 200 * 3.3f, 60 * 3.3f, true},
    };
    // A pop and a breath, as the praise plays them, then a large jump.
    const float scales[] = {0.5f, 0.8f, 1.0f, 1.06f, 1.03f, 1.0f, 0.98f, 1.0f, 1.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const float k : scales) {
            SCOPED_TRACE(k);
            TextStyle style = Style(80 * k);
            style.wrap = c.wrap;
            style.bold = true;
            style.shrinkToFit = true;
            const float w = c.width * k, h = c.height * k;
            const TextLayout fitted(c.text, style, w, h);
            ASSERT_LT(fitted.FontSize(), 80 * k);
            ASSERT_GT(fitted.FontSize(), 40 * k) << "fits above the smallest size";
            EXPECT_LE(fitted.Size().x, w + 0.5f);
            if (h > 0) {
                EXPECT_LE(fitted.Size().y, h + 0.5f);
            }
            TextStyle larger = style;
            larger.shrinkToFit = false;
            larger.fontSize = fitted.FontSize() * 1.03f;
            const TextLayout over(c.text, larger, w, h);
            EXPECT_TRUE(over.Size().y > h + 0.5f || over.Size().x > w + 0.5f ||
                        over.LineCount() > fitted.LineCount())
                << fitted.FontSize();
        }
        // The same text and size in a box of half the width, right after: its own answer.
        TextStyle style = Style(80);
        style.wrap = c.wrap;
        style.bold = true;
        style.shrinkToFit = true;
        const float narrowW = c.width * 0.85f;
        const TextLayout narrow(c.text, style, narrowW, c.height);
        EXPECT_LE(narrow.Size().x, narrowW + 0.5f) << narrow.FontSize();
        if (c.height > 0) {
            EXPECT_LE(narrow.Size().y, c.height + 0.5f);
        }
    }
}

int CountDifferentPixels(const Picture& a, const Picture& b);

// A fade changes a label's colour every frame: the layout keeps its shaping and draws exactly
// what a new layout in that colour draws.
TEST(TextTest, ARecolouredLayoutDrawsAsANewOneInThatColour) {
    TextStyle style = Style(24);
    style.color = {0.1f, 0.2f, 0.6f, 1.0f};
    TextLayout layout(ENGLISH, style, 300, 200);
    const auto draw = [](const TextLayout& l) {
        Picture p = Picture::Create(300, 200, PictureFormat::rgba32, WHITE);
        DrawSurface surface(p);
        surface.DrawText(l, {0, 0});
        return p;
    };
    const Picture before = draw(layout);
    const Color faded{0.8f, 0.1f, 0.1f, 0.4f};
    layout.SetColor(faded);
    EXPECT_EQ(layout.Style().color, faded);
    style.color = faded;
    const Picture after = draw(layout);
    EXPECT_EQ(CountDifferentPixels(after, draw(TextLayout(ENGLISH, style, 300, 200))), 0);
    EXPECT_GT(CountDifferentPixels(after, before), 100);
}

TEST(TextTest, ATypedRevealShowsACombiningMarkWithItsLetter) {
    // Vietnamese written with combining marks (decomposed): "Việt" is V i e U+0302 U+0323 t.
    const char* decomposed = "Vie\xCC\x82\xCC\xA3t Nam";
    TextStyle style = Style(40);
    auto inkOf = [&](int visible) {
        TextStyle typed = style;
        typed.visibleCharacters = visible;
        return DrawAndFindInk(TextLayout(decomposed, typed, 400), 400, 80);
    };
    // Three characters reach the e; its two marks come with it, before the t does.
    const InkBounds letter = inkOf(3), withMarks = inkOf(5), withT = inkOf(6);
    EXPECT_EQ(letter.count, withMarks.count) << "the marks are drawn with their letter";
    EXPECT_GT(withT.count, withMarks.count);
    EXPECT_EQ(inkOf(4).count, withMarks.count) << "a count between two marks takes both";
    EXPECT_EQ(CountMissingGlyphs(decomposed), 0);
}

int CountDifferentPixels(const Picture& a, const Picture& b) {
    const auto pa = a.GetPixels(), pb = b.GetPixels();
    int different = 0;
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        if (std::fabs(pa[i].r - pb[i].r) > 0.25f) ++different;
    }
    return different;
}

TEST(TextTest, EachCjkLanguageHasItsOwnFace) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "Noto Sans CJK JP"},      {"ja", "Noto Sans CJK JP"},
        {"zh-cn", "Noto Sans CJK SC"}, {"zh_CN", "Noto Sans CJK SC"},
        {"zh-TW", "Noto Sans CJK TC"}, {"zh-Hant", "Noto Sans CJK TC"},
        {"ko", "Noto Sans CJK KR"},    {"fr", "Noto Sans CJK JP"},
    };
    for (auto [language, face] : cases) {
        SCOPED_TRACE(language);
        TextStyle style;
        style.language = language;
        EXPECT_NE(DefaultFontFamilies(language).find(face), std::string::npos);
        EXPECT_EQ(FontFamiliesUsed("直骨", style), std::vector<std::string>{face});
        EXPECT_EQ(FontFamiliesUsed("Hello", style), std::vector<std::string>{"Noto Sans"});
    }
    // A style that names its own families keeps them.
    TextStyle own;
    own.fontFamily = "DejaVu Sans";
    own.language = "zh-cn";
    EXPECT_EQ(FontFamiliesUsed("Hello", own), std::vector<std::string>{"DejaVu Sans"});

    // The same characters take their Chinese forms in Chinese and their Japanese ones in Japanese.
    auto draw = [](const char* language) {
        TextStyle style = Style(48);
        style.language = language;
        Picture p = Picture::Create(140, 70, PictureFormat::rgba32, WHITE);
        DrawSurface surface(p);
        surface.DrawText(TextLayout("直骨", style), {0, 0});
        return p;
    };
    EXPECT_GT(CountDifferentPixels(draw("zh-cn"), draw("ja")), 50);
}

// The words of a text split at its spaces.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

TEST(TextTest, KoreanBreaksOnlyBetweenWords) {
    struct Case {
        const char* text;
        const char* language;
        float width;
    };
    const Case cases[] = {
        {"사과를 왼쪽부터 차례로 눌러요. 마지막 사과는 바구니에 넣어요!", "ko", 230},
        {"잉키가 네가 자랑스럽대! 계속 힘내!", "ko", 150},
        // Korean words stay whole whatever language the layout is told.
        {"바구니에 넣어요 Tap the basket", "en", 120},
        // A word wider than the box keeps whole and runs over rather than break.
        {"안녕 자랑스러워요자랑스러워요", "ko", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle style = Style(24);
        style.language = c.language;
        const TextLayout layout(c.text, style, c.width);
        ASSERT_GE(layout.LineCount(), 2);
        std::vector<std::string> broken;
        for (const std::string& line : layout.Lines()) {
            for (std::string& word : Words(line)) broken.push_back(std::move(word));
        }
        EXPECT_EQ(broken, Words(c.text)) << "a word was broken at a line end";
    }
    // Scripts written without spaces still break between characters.
    TextStyle chinese = Style(24);
    chinese.language = "zh-cn";
    EXPECT_GE(TextLayout("从左到右点苹果，再把最后一个苹果放进篮子里吧！", chinese, 150).LineCount(), 3);
}

TEST(TextTest, ChineseJapaneseAndKoreanCentreTheEllipsisAndTheDash) {
    struct Case {
        const char* language;
        const char* face;  // that draws the marks
        bool centred;
    };
    const Case cases[] = {
        {"zh-cn", "Noto Sans CJK SC", true}, {"ja", "Noto Sans CJK JP", true},
        {"ko", "Noto Sans CJK KR", true},    {"zh-TW", "Noto Sans CJK TC", true},
        {"en", "Noto Sans", false},          {"fr", "Noto Sans", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TextStyle style = Style(48);
        style.language = c.language;
        for (const char* marks : {"……", "——"}) {
            EXPECT_EQ(FontFamiliesUsed(marks, style), std::vector<std::string>{c.face}) << marks;
        }
        // Where the dots sit against a letter of the same line: at its foot or at its middle.
        const TextLayout letter("口", style), dots("口……", style);
        const InkBounds box = DrawAndFindInk(letter, 200, 90);
        Picture p = Picture::Create(300, 90, PictureFormat::rgba32, WHITE);
        DrawSurface surface(p);
        surface.DrawText(dots, {0, 0});
        Picture onlyDots = Picture::Create(300, 90, PictureFormat::rgba32, WHITE);
        for (int y = 0; y < 90; ++y) {
            for (int x = box.right + 2; x < 300; ++x) onlyDots.SetPixel(x, y, p.GetPixel(x, y));
        }
        const InkBounds ink = FindInk(onlyDots, WHITE);
        ASSERT_GT(ink.count, 0);
        const float middle = (box.top + box.bottom) / 2.0f;
        const float at = (ink.top + ink.bottom) / 2.0f;
        // On the baseline a quarter of the letter's height or more below its middle.
        if (c.centred) EXPECT_LT(std::fabs(at - middle), 4) << "dots at " << at << ", middle " << middle;
        else EXPECT_GT(at - middle, (box.bottom - box.top) / 4.0f) << "dots at " << at << ", middle " << middle;
    }
    // A style that names its own families keeps them for the marks too.
    TextStyle own = Style(48);
    own.fontFamily = "DejaVu Sans";
    own.language = "zh-cn";
    EXPECT_EQ(FontFamiliesUsed("……", own), std::vector<std::string>{"DejaVu Sans"});
}

// The sample every reviewer looks at: three scripts, wrapped, in their own directions.
TEST(TextTest, SampleOfThreeScriptsRenders) {
    Picture p = Picture::Create(720, 560, PictureFormat::rgba32, WHITE);
    DrawSurface surface(p);
    surface.Clear({0.97f, 0.95f, 0.9f, 1});
    struct Block {
        const char* text;
        const char* language;
        float top;
    };
    const Block blocks[] = {
        {"English: The quick brown fox jumps over the lazy dog. Tap to continue!", "en", 20},
        {"العربية: مرحبا بك في اللعبة! ارسم الكلب ثم اضغط على الزر للمتابعة.", "ar", 200},
        {"日本語：吾輩は猫である。名前はまだ無い。犬を描いて、ボタンを押してください。", "ja", 380},
    };
    for (const Block& b : blocks) {
        TextStyle style = Style(34);
        style.language = b.language;
        style.color = {0.1f, 0.1f, 0.3f, 1};
        const TextLayout layout(b.text, style, 680, 160);
        EXPECT_EQ(layout.MissingGlyphCount(), 0) << b.text;
        EXPECT_GE(layout.LineCount(), 2) << b.text;
        surface.FillRect({20, b.top, 680, 160}, {1, 1, 1, 1});
        surface.DrawText(layout, {20, b.top});
    }
    const std::string path =
        (std::filesystem::path(testing::TempDir()) / "text_sample.png").string();
    ASSERT_TRUE(SavePngFile(p, path));
    std::printf("text sample: %s\n", path.c_str());

    // The Arabic block starts at its right edge, the others at their left edge.
    Picture arabic = Picture::Create(680, 160);
    arabic.CopyRect(p, {20, 560 - 200 - 160, 680, 160}, 0, 0);
    const InkBounds ink = FindInk(arabic, WHITE);
    EXPECT_GE(ink.right, 670);
}

}  // namespace
}  // namespace Engine

// Drawing costs on one core at the phone resolution (720x1280): a frame must stay well under
// 8 ms with software rendering.
#include <benchmark/benchmark.h>

#include <random>
#include <string_view>
#include <vector>

#include <pixman.h>

#include <cmath>

#include "engine/render/DrawSurface.h"
#include "engine/render/PictureAccess.h"
#include "engine/render/SpriteBlit.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Svg.h"

namespace Engine {
namespace {

constexpr int SCREEN_W = 720;
constexpr int SCREEN_H = 1280;

Picture Photo() {
    Picture p = Picture::Create(SCREEN_W, SCREEN_H);
    DrawSurface surface(p);
    surface.Clear({0.3f, 0.6f, 0.9f, 1});
    for (int i = 0; i < 40; ++i) {
        DrawPath circle;
        circle.AddCircle({float(i * 53 % SCREEN_W), float(i * 97 % SCREEN_H)}, 40.0f + i);
        surface.FillPath(circle, {i / 40.0f, 0.5f, 1 - i / 40.0f, 0.8f});
    }
    return p;
}

// A translucent shade over the whole screen (a win screen's), as a UI image fills it: whole
// pixels (0) or a quarter pixel off at every edge (1).
void BM_FillScreenTranslucent(benchmark::State& state) {
    Picture target = Photo();
    DrawSurface surface(target);
    const float off = state.range(0) != 0 ? 0.25f : 0.0f;
    DrawPath shade;
    shade.MoveTo({off, off});
    shade.LineTo({SCREEN_W - off, off});
    shade.LineTo({SCREEN_W - off, SCREEN_H - off});
    shade.LineTo({off, SCREEN_H - off});
    shade.Close();
    for (auto _ : state) {
        surface.FillPath(shade, {0.11f, 0.14f, 0.25f, 0.02f});
        benchmark::DoNotOptimize(target.GetPixel(0, 0));
    }
    state.SetLabel(off > 0 ? "fractional edges" : "whole pixels");
}
BENCHMARK(BM_FillScreenTranslucent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A backdrop's frames while its whole picture is prepared: the quarter-size stand-in drawn
// four times as large over the whole screen (1), against the whole picture moved (0).
void BM_BackdropStandInFrame(benchmark::State& state) {
    const Picture whole = Photo();
    const Picture standIn = whole.Scaled(SCREEN_W / 4, SCREEN_H / 4);
    Picture screen = Picture::Create(SCREEN_W, SCREEN_H);
    DrawSurface surface(screen);
    const bool magnified = state.range(0) != 0;
    for (auto _ : state) {
        if (magnified)
            surface.DrawPicture(standIn, Affine2D::Scale(4, 4));
        else
            surface.DrawPicture(whole, Affine2D{});
        benchmark::DoNotOptimize(screen.GetPixel(0, 0));
    }
    state.SetLabel(magnified ? "quarter-size stand-in, magnified" : "whole picture, moved");
}
BENCHMARK(BM_BackdropStandInFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScalePicture(benchmark::State& state) {
    const Picture source = Photo();
    const auto filter = static_cast<SampleFilter>(state.range(0));
    Picture target = Picture::Create(int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        Picture::CopyScaled(source, target, filter);
        benchmark::DoNotOptimize(target.GetPixel(0, 0));
    }
    state.SetLabel(filter == SampleFilter::nearest ? "nearest" : "bilinear");
}
BENCHMARK(BM_ScalePicture)
    ->Args({int(SampleFilter::bilinear), 360, 640})
    ->Args({int(SampleFilter::nearest), 360, 640})
    ->Args({int(SampleFilter::bilinear), 1080, 1920})
    ->Args({int(SampleFilter::bilinear), 64, 64})
    ->Unit(benchmark::kMillisecond);

constexpr std::string_view SPRITE_SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">
  <circle cx="24" cy="24" r="20" fill="#f6c343" stroke="#7a4b00" stroke-width="3"/>
  <circle cx="17" cy="20" r="3" fill="#222"/><circle cx="31" cy="20" r="3" fill="#222"/>
  <path d="M14 30 Q24 40 34 30" fill="none" stroke="#222" stroke-width="3"/></svg>)";

// 1000 sprites of 48x48 pixels. Range 0: 0 = moved only, 1 = also rotated and scaled.
void BM_DrawPictures(benchmark::State& state) {
    const Picture sprite =
        RenderSvg({reinterpret_cast<const uint8_t*>(SPRITE_SVG.data()), SPRITE_SVG.size()}, 48, 48);
    const bool rotated = state.range(0) != 0;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, SCREEN_W), y(0, SCREEN_H), angle(0, 360),
        scale(0.6f, 1.4f);
    std::vector<Affine2D> transforms;
    for (int i = 0; i < 1000; ++i) {
        // Moved-only sprites sit on whole pixels, as a pixel-snapping renderer would place them.
        Affine2D t = Affine2D::Translation(rotated ? x(random) : int(x(random)),
                                           rotated ? y(random) : int(y(random)));
        if (rotated) {
            const float s = scale(random);
            t = t * Affine2D::Rotation(angle(random)) * Affine2D::Scale(s, s) *
                Affine2D::Translation(-24, -24);
        }
        transforms.push_back(t);
    }
    Picture frame = Picture::Create(SCREEN_W, SCREEN_H);
    DrawSurface surface(frame);
    for (auto _ : state) {
        surface.Clear({0.9f, 0.9f, 0.85f, 1});
        for (const Affine2D& t : transforms) surface.DrawPicture(sprite, t);
        benchmark::DoNotOptimize(frame.GetPixel(0, 0));
    }
    state.SetLabel(rotated ? "rotated and scaled" : "moved only");
}
BENCHMARK(BM_DrawPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

constexpr const char* PARAGRAPH =
    "The dog ran across the garden, jumped over the fence and found the ball under the old "
    "tree. مرحبا بك في اللعبة، ارسم الكلب ثم اضغط على الزر. 犬を描いて、ボタンを押してください。";

// Laying out a new text (what a label pays when its text changes) and drawing it.
void BM_TextLayoutAndDraw(benchmark::State& state) {
    Picture frame = Picture::Create(SCREEN_W, 400);
    DrawSurface surface(frame);
    TextStyle style;
    style.fontSize = 32;
    for (auto _ : state) {
        const TextLayout layout(PARAGRAPH, style, 680, 400);
        surface.DrawText(layout, {20, 0});
        benchmark::DoNotOptimize(layout.LineCount());
    }
}
BENCHMARK(BM_TextLayoutAndDraw)->Unit(benchmark::kMicrosecond);

// Drawing a label whose layout is kept (what it pays every frame).
void BM_TextDrawCached(benchmark::State& state) {
    Picture frame = Picture::Create(SCREEN_W, 400);
    DrawSurface surface(frame);
    TextStyle style;
    style.fontSize = 32;
    const TextLayout layout(PARAGRAPH, style, 680, 400);
    for (auto _ : state) surface.DrawText(layout, {20, 0});
}
BENCHMARK(BM_TextDrawCached)->Unit(benchmark::kMicrosecond);

// A bold title that grows and shrinks a little every frame (a pop, then a slow breath), laid
// out and drawn anew at each size: what a scaled label pays per frame. Arg 1: a title too long
// for its box, which shrinks to fit at every size.
void BM_TextBreathingTitle(benchmark::State& state) {
    Picture frame = Picture::Create(SCREEN_W, 400);
    DrawSurface surface(frame);
    TextStyle style;
    style.bold = true;
    style.alignment = TextAlignment::center;
    style.verticalAlignment = TextVerticalAlignment::middle;
    style.shrinkToFit = true;
    const char* title = state.range(0) ? "Inky is proud of you!" : "Well done!";
    int step = 0;
    for (auto _ : state) {
        const float k = 1.0f + 0.06f * std::sin(static_cast<float>(step++) * 0.05f);
        style.fontSize = 80.0f * k;
        const TextLayout layout(title, style, 560 * k, 190 * k);
        surface.DrawText(layout, {80, 100});
        benchmark::DoNotOptimize(layout.FontSize());
    }
}
BENCHMARK(BM_TextBreathingTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A game frame (the gallery's HUB shot, when it can be read) or the synthetic photo.
Picture GameFrame() {
    Picture shot = LoadImageFile("docs/gallery/hub.png");
    return shot ? std::move(shot) : Photo();
}

// Encoding: 0 small, 2 fast; 1 decodes. The label carries the file size.
void BM_PngEncodeDecode(benchmark::State& state) {
    const Picture frame = state.range(1) ? GameFrame() : Photo();
    const bool decode = state.range(0) == 1;
    const PngCompression compression = state.range(0) == 2 ? PngCompression::fast : PngCompression::small;
    const std::vector<uint8_t> png = EncodePng(frame, compression);
    for (auto _ : state) {
        if (decode)
            benchmark::DoNotOptimize(DecodePng(png).Width());
        else
            benchmark::DoNotOptimize(EncodePng(frame, compression).size());
    }
    state.SetLabel(std::string(decode ? "decode " : compression == PngCompression::fast ? "encode fast " : "encode small ") +
                   (state.range(1) ? "game frame " : "photo ") + std::to_string(frame.Width()) + "x" +
                   std::to_string(frame.Height()) + ", " + std::to_string(png.size() / 1024) + " KiB");
}
BENCHMARK(BM_PngEncodeDecode)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);


// A turned sprite composited over the screen, 1,000 times a frame, by our own loop in the form
// this CPU gets (0), by pixman's bilinear OVER with an affine transform (1), the path cairo
// takes, or by our loop in the form 2 + BlitKernel (2 portable, 3 SSE2, 4 AVX2, 5 AVX-512).
// The same 64x64 art (a star, clear around its shape), turned 37 degrees, at scattered places.
void BM_TurnedPictureComposite(benchmark::State& state) {
    const BlitKernel picked = ActiveBlitKernel();
    const BlitKernel kernel = state.range(0) >= 2 ? static_cast<BlitKernel>(state.range(0) - 2) : picked;
    if (!UseBlitKernel(kernel)) {
        state.SkipWithError("this CPU cannot run that form of the loop");
        return;
    }
    static const std::string_view STAR = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20"><path d="M10 0 L13 7 L20 7 L14 12 L16 20 L10 15 L4 20 L6 12 L0 7 L7 7 Z" fill="#f4c542"/></svg>)~";
    const Picture art = RenderSvg({reinterpret_cast<const uint8_t*>(STAR.data()), STAR.size()}, 64, 64);
    Picture screen = Picture::Create(SCREEN_W, SCREEN_H, PictureFormat::rgba32, Color{0.2f, 0.3f, 0.5f, 1});
    const PictureData& a = *PictureAccess::Data(art);
    const PictureData& d = *PictureAccess::Data(screen);
    const bool usePixman = state.range(0) == 1;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> px(40, SCREEN_W - 40), py(40, SCREEN_H - 40);
    std::vector<std::pair<double, double>> places(1000);
    for (auto& p : places) p = {px(random), py(random)};
    const double angle = 37 * 3.14159265358979 / 180, c = std::cos(angle), sn = std::sin(angle);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, a.Width(), a.Height(),
                                                   reinterpret_cast<uint32_t*>(a.Pixels()), a.Stride());
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, d.Width(), d.Height(),
                                                   reinterpret_cast<uint32_t*>(d.Pixels()), d.Stride());
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    double pixels = 0;
    for (auto _ : state) {
        pixels = 0;
        for (const auto& [x, y] : places) {
            // Source pixels to screen pixels: turn about the art's centre, placed at (x, y).
            const double m[6] = {c, sn, -sn, c, x - (c * 32 - sn * 32), y - (sn * 32 + c * 32)};
            if (usePixman) {
                const double det = m[0] * m[3] - m[2] * m[1];
                const double ixx = m[3] / det, ixy = -m[2] / det, iyx = -m[1] / det, iyy = m[0] / det;
                const double ix0 = -(ixx * m[4] + ixy * m[5]), iy0 = -(iyx * m[4] + iyy * m[5]);
                pixman_transform_t t;
                pixman_transform_init_identity(&t);
                t.matrix[0][0] = pixman_double_to_fixed(ixx), t.matrix[0][1] = pixman_double_to_fixed(ixy);
                t.matrix[0][2] = pixman_double_to_fixed(ix0);
                t.matrix[1][0] = pixman_double_to_fixed(iyx), t.matrix[1][1] = pixman_double_to_fixed(iyy);
                t.matrix[1][2] = pixman_double_to_fixed(iy0);
                pixman_image_set_transform(src, &t);
                const int bx = static_cast<int>(x) - 46, by = static_cast<int>(y) - 46;
                pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, bx, by, 0, 0, bx, by, 92, 92);
            } else {
                BlitImage s{a.Pixels(), a.Width(), a.Height(), a.Stride(), false};
                BlitImage t{d.Pixels(), d.Width(), d.Height(), d.Stride(), false};
                int top = 0, bottom = 0;
                BlitTransformed(s, t, m, {0, 0, d.Width(), d.Height()}, 256, true, top, bottom);
            }
            pixels += 64.0 * 64.0;
        }
        benchmark::DoNotOptimize(d.Pixels()[0]);
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.counters["ns/pixel"] = benchmark::Counter(pixels * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(usePixman ? "pixman" : std::string("own loop, ") + BlitKernelName(kernel));
    UseBlitKernel(picked);
}
BENCHMARK(BM_TurnedPictureComposite)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// A whole-screen picture moved by whole pixels over the screen (a backdrop, a shade): by our
// own loop in the form this CPU gets (0), by pixman's OVER (1), the path cairo took, or by our
// loop in the form 2 + BlitKernel. Range 1: 0 an opaque photo, 1 the same at half alpha.
void BM_MovedPictureComposite(benchmark::State& state) {
    const BlitKernel picked = ActiveBlitKernel();
    const BlitKernel kernel = state.range(0) >= 2 ? static_cast<BlitKernel>(state.range(0) - 2) : picked;
    if (!UseBlitKernel(kernel)) {
        state.SkipWithError("this CPU cannot run that form of the loop");
        return;
    }
    const bool translucent = state.range(1) != 0;
    Picture art = Photo();
    if (translucent) {
        Picture faded = Picture::Create(SCREEN_W, SCREEN_H, PictureFormat::rgba32, Color{0, 0, 0, 0});
        DrawSurface surface(faded);
        surface.DrawPicture(art, Affine2D::Translation(0, 0), 0.5f);
        art = std::move(faded);
    }
    Picture screen = Picture::Create(SCREEN_W, SCREEN_H, PictureFormat::rgba32, Color{0.2f, 0.3f, 0.5f, 1});
    const PictureData& a = *PictureAccess::Data(art);
    const PictureData& d = *PictureAccess::Data(screen);
    const bool usePixman = state.range(0) == 1;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, a.Width(), a.Height(),
                                                   reinterpret_cast<uint32_t*>(a.Pixels()), a.Stride());
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, d.Width(), d.Height(),
                                                   reinterpret_cast<uint32_t*>(d.Pixels()), d.Stride());
    for (auto _ : state) {
        if (usePixman) {
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        } else {
            BlitImage s{a.Pixels(), a.Width(), a.Height(), a.Stride(), false};
            BlitImage t{d.Pixels(), d.Width(), d.Height(), d.Stride(), false};
            int top = 0, bottom = 0;
            BlitMoved(s, t, 0, 0, {0, 0, d.Width(), d.Height()}, 256, top, bottom);
        }
        benchmark::DoNotOptimize(d.Pixels()[0]);
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.counters["ns/pixel"] = benchmark::Counter(double(SCREEN_W) * SCREEN_H * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(usePixman ? "pixman" : std::string("own loop, ") + BlitKernelName(kernel)) +
                   (translucent ? ", translucent" : ", opaque"));
    UseBlitKernel(picked);
}
BENCHMARK(BM_MovedPictureComposite)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Engine

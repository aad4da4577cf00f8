#pragma once
// SVG art rendered into pictures. A parsed document is kept so that art can be rendered again
// at another size (a sprite on a larger screen) without parsing it twice. Broken or missing
// documents log one line naming the source; the *OrPlaceholder forms give a visible stand-in.
// The document is read alone: references to other files or URLs are not followed. What one
// render may cost is bounded (SvgBudget.h): art over a bound is refused with one line saying
// which, at parse or at the render size that crosses it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Picture.h"

namespace Engine {

struct SvgArtData;
class SvgPreparedRender;

class SvgArt {
public:
    SvgArt();
    ~SvgArt();
    SvgArt(SvgArt&&) noexcept;
    SvgArt& operator=(SvgArt&&) noexcept;

    // An invalid SvgArt (isValid() false) when the bytes are not a readable SVG document.
    static SvgArt Parse(std::span<const uint8_t> bytes, std::string_view sourceName = "SVG art");
    static SvgArt LoadFile(const std::string& path);

    bool isValid() const { return data_ != nullptr; }
    const std::string& SourceName() const;
    // The document's own size in pixels (96 per inch); 0 by 0 when it states none.
    float IntrinsicWidth() const;
    float IntrinsicHeight() const;

    // The document fitted into a width x height rgba32 picture as its viewBox and
    // preserveAspectRatio ask (centred, aspect kept, by default). Empty on failure.
    Picture Render(int width, int height) const;
    Picture RenderOrPlaceholder(int width, int height) const;

    // Starts the same render on the preparing thread, which reads the document again on its
    // own, so the frame goes on while a large picture is drawn. Null when the render is
    // refused by the budget (Render then says why).
    std::shared_ptr<SvgPreparedRender> Prepare(int width, int height) const;

private:
    std::unique_ptr<SvgArtData> data_;
};

// A render running on the preparing thread (one thread for the process, renders in the order
// they were asked for).
class SvgPreparedRender {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    // The picture, empty when the render failed. Waits for it when it is being drawn, and
    // draws it on the calling thread when the preparing thread has not started it yet.
    // Once only.
    Picture Take();
    // True once the preparing thread has finished it (Take then does not wait).
    bool Ready() const;

private:
    friend class SvgArt;
    friend struct SvgPreparer;
    void Run();
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    std::string name_;
    int width_ = 0, height_ = 0;
    int state_ = 0;  // 0 queued, 1 drawing, 2 done; guarded by the preparer's lock
    Picture result_;
};

// One-shot forms of Parse + Render.
Picture RenderSvg(std::span<const uint8_t> bytes, int width, int height,
                  std::string_view sourceName = "SVG art");
Picture RenderSvgOrPlaceholder(std::span<const uint8_t> bytes, int width, int height,
                               std::string_view sourceName = "SVG art");

}  // namespace Engine

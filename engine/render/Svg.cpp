/*
 * Turns SVG documents into pictures with librsvg and cairo, either at once or ahead of time on one
 * background thread. Parse measures the markup, then keeps a handle, the sizes, the cost and a
 * copy of the bytes; Render draws through that handle on the calling thread. Prepare queues a job
 * that parses the shared bytes again into a handle of its own, and Take collects its picture. A
 * job's state_ goes from 0 (queued) to 1 (being drawn) to 2 (finished) and changes only under the
 * preparer's lock.
 */
#include "engine/render/Svg.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PictureAccess.h"
#include "engine/render/SvgBudget.h"

namespace Engine {

struct SvgArtData {
    RsvgHandle* handle = nullptr;
    std::string sourceName;
    double width = 0, height = 0;
    // Root user units (the viewBox, else the stated size) for the render-scale budgets.
    double viewWidth = 0, viewHeight = 0;
    // Measured once by Parse and used again by the budget check for each size asked for.
    SvgCost cost;
    // The document's bytes, for renders on the preparing thread (a handle is not shared).
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // One line per document: a render refused or failed once is not reported again.
    mutable bool reported = false;

    ~SvgArtData() {
        if (handle) g_object_unref(handle);
    }
};

namespace {

// Copies the text before g_clear_error frees it. The caller's pointer is null afterwards, so
// clearing it again does no harm.
std::string TakeMessage(GError*& error) {
    std::string text = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// SourceName returns a reference, so art without data needs a string that outlives the call.
const std::string EMPTY_NAME;

// Pixels per root user unit at most: the larger ratio covers "slice" and "none".
double RenderScale(const SvgArtData& data, int width, int height) {
    if (!(data.viewWidth > 0) || !(data.viewHeight > 0)) return 1;
    // A 100 x 50 viewBox drawn at 200 x 200 gives max(1, 2, 4) = 4. The result never drops below
    // 1, even when the art is shrunk.
    return std::max({1.0, width / data.viewWidth, height / data.viewHeight});
}

}  // namespace

// SvgArtData is complete only in this file, so the members that may destroy one are defined here.
SvgArt::SvgArt() = default;
SvgArt::~SvgArt() = default;
SvgArt::SvgArt(SvgArt&&) noexcept = default;
SvgArt& SvgArt::operator=(SvgArt&&) noexcept = default;

// Each failure is logged and returns art without data, which the other methods accept: sizes read
// as 0, Render gives an empty picture and Prepare gives null.
SvgArt SvgArt::Parse(std::span<const uint8_t> bytes, std::string_view sourceName) {
    SvgArt art;
    if (bytes.empty()) {
        Log::Error("Cannot read SVG '" + std::string(sourceName) + "': no data");
        return art;
    }
    GError* error = nullptr;
    SvgCost cost;
    // Runs before librsvg sees the document, so refused markup is never parsed by it.
    const std::string refusal = MeasureSvgMarkup(bytes, cost);
    if (!refusal.empty()) {
        Log::Error("SVG '" + std::string(sourceName) + "' is refused: " + refusal +
                   "; it is drawn as the placeholder");
        return art;
    }
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
    if (!handle) {
        Log::Error("Cannot read SVG '" + std::string(sourceName) + "': " + TakeMessage(error));
        return art;
    }
    // Must precede the size query below: physical units are converted with it, so a width of 1in
    // becomes 96 pixels.
    rsvg_handle_set_dpi(handle, 96.0);
    auto data = std::make_unique<SvgArtData>();
    data->handle = handle;
    data->sourceName = std::string(sourceName);
    gdouble w = 0, h = 0;
    // Sizes beyond any picture are kept as "none stated" rather than as nonsense.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) && w > 0 && h > 0 && w <= 1e6 &&
        h <= 1e6) {
        data->width = w;
        data->height = h;
    }
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength lw{}, lh{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lw, &hasHeight, &lh, &hasViewBox,
                                         &viewBox);
    // Without a usable viewBox the stated size stands in; if that is 0 too, RenderScale answers 1.
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
        data->viewWidth = viewBox.width;
        data->viewHeight = viewBox.height;
    } else {
        data->viewWidth = data->width;
        data->viewHeight = data->height;
    }
    data->cost = cost;
    // A copy, because the span belongs to the caller. Prepared renders share it and may outlive
    // this art.
    data->bytes = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    art.data_ = std::move(data);
    return art;
}

SvgArt SvgArt::LoadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return {};
    return Parse(bytes, path);
}

const std::string& SvgArt::SourceName() const {
    return data_ ? data_->sourceName : EMPTY_NAME;
}
float SvgArt::IntrinsicWidth() const {
    return data_ ? static_cast<float>(data_->width) : 0.0f;
}
float SvgArt::IntrinsicHeight() const {
    return data_ ? static_cast<float>(data_->height) : 0.0f;
}

Picture SvgArt::Render(int width, int height) const {
    if (!data_) {
        Log::Error("Cannot render SVG: the art was not loaded");
        return {};
    }
    // Sizes of zero or less skip the budget check and are left to Allocate.
    if (width > 0 && height > 0) {
        const std::string refusal = CheckSvgRender(data_->cost, width, height, RenderScale(*data_, width, height));
        if (!refusal.empty()) {
            if (!data_->reported)
                Log::Error("SVG '" + data_->sourceName + "' is refused at " +
                           std::to_string(width) + "x" + std::to_string(height) + ": " + refusal);
            data_->reported = true;
            return {};
        }
    }
    Picture picture = PictureAccess::Allocate(width, height, PictureFormat::rgba32,
                                              "SVG '" + data_->sourceName + "'");
    if (!picture) return picture;
    const PictureData& d = *PictureAccess::Data(picture);
    cairo_t* cr = cairo_create(d.surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* error = nullptr;
    const bool ok = rsvg_handle_render_document(data_->handle, cr, &viewport, &error);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Completes cairo's pending drawing before the pixels are read directly.
    cairo_surface_flush(d.surface);
    // Two separate checks: librsvg reports through its return value, while the cairo context keeps
    // an error state of its own.
    if (!ok || status != CAIRO_STATUS_SUCCESS) {
        if (!data_->reported)
            Log::Error("Cannot render SVG '" + data_->sourceName + "': " +
                   (!ok ? TakeMessage(error) : std::string(cairo_status_to_string(status))));
        // Frees the error when the message was skipped because of an earlier report; after
        // TakeMessage it is already null.
        g_clear_error(&error);
        data_->reported = true;
        return {};
    }
    return picture;
}

// The preparing thread. It logs nothing: a render that fails there comes back empty and is
// drawn again by the taker, which reports it.
struct SvgPreparer {
    // Guards the queue, the stop flag, the start of the thread and the state_ of every job.
    std::mutex lock;
    // Shared by the worker waiting for jobs and by takers waiting for a finished one, hence
    // notify_all: waking a single thread could pick the wrong kind.
    std::condition_variable changed;
    std::deque<std::shared_ptr<SvgPreparedRender>> queue;
    bool stopping = false;
    std::thread thread;

    static SvgPreparer& Instance() {
        static SvgPreparer preparer;
        return preparer;
    }
    ~SvgPreparer() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
            queue.clear();
        }
        changed.notify_all();
        // A render already under way is finished first; those still queued were dropped above.
        if (thread.joinable()) thread.join();
    }
    void Submit(std::shared_ptr<SvgPreparedRender> job) {
        {
            std::lock_guard<std::mutex> hold(lock);
            queue.push_back(std::move(job));
            // The thread starts with the first job. Testing under the lock keeps two submitters
            // from starting two.
            if (!thread.joinable()) thread = std::thread([this] { Work(); });
        }
        changed.notify_all();
    }
    void Work() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            // The worker holds its own reference, so the job survives Run even if its requester
            // has let go of it.
            std::shared_ptr<SvgPreparedRender> job = std::move(queue.front());
            queue.pop_front();
            // Set before the lock is released, so that Take waits for this render instead of
            // drawing it a second time.
            job->state_ = 1;
            // Drawing happens unlocked, so Submit, Ready and other takers are not held up by it.
            hold.unlock();
            job->Run();
            hold.lock();
            job->state_ = 2;
            changed.notify_all();
        }
    }
};

// Called without the lock by whichever thread moved state_ to 1, the worker or a taker. Any
// failure leaves result_ empty, and the caller still sets state_ to 2.
void SvgPreparedRender::Run() {
    SvgArt art;
    {
        // Parsing again logs nothing new: these bytes were read once already.
        GError* error = nullptr;
        RsvgHandle* handle = rsvg_handle_new_from_data(bytes_->data(), bytes_->size(), &error);
        g_clear_error(&error);
        if (!handle) return;
        rsvg_handle_set_dpi(handle, 96.0);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
        // cairo returns an error surface rather than null, so the status is what tells, and the
        // surface is still destroyed.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            g_object_unref(handle);
            return;
        }
        Picture picture = PictureAccess::Adopt(surface, PictureFormat::rgba32);
        const PictureData& d = *PictureAccess::Data(picture);
        cairo_t* cr = cairo_create(d.surface);
        const RsvgRectangle viewport{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
        const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
        g_clear_error(&error);
        const bool drawn = ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(d.surface);
        g_object_unref(handle);
        // A drawing that failed halfway is dropped rather than handed over in part.
        if (drawn) result_ = std::move(picture);
    }
}

// The caller must hold its own reference during the call, since erasing the queue entry drops the
// queue's. The result is moved out, so take it once.
Picture SvgPreparedRender::Take() {
    SvgPreparer& preparer = SvgPreparer::Instance();
    std::unique_lock<std::mutex> hold(preparer.lock);
    if (state_ == 0) {
        // Not started: drawn here rather than behind the renders queued before it.
        auto& q = preparer.queue;
        for (auto it = q.begin(); it != q.end(); ++it)
            if (it->get() == this) {
                // Off the queue before unlocking, or the worker would draw the same job too.
                q.erase(it);
                break;
            }
        state_ = 1;
        hold.unlock();
        Run();
        hold.lock();
        state_ = 2;
    }
    // Passes at once for a job drawn above; otherwise blocks until the worker has finished it.
    preparer.changed.wait(hold, [&] { return state_ == 2; });
    return std::move(result_);
}

// True after a failed render as well: it promises that Take will not wait, not that there is a
// picture.
bool SvgPreparedRender::Ready() const {
    std::lock_guard<std::mutex> hold(SvgPreparer::Instance().lock);
    return state_ == 2;
}

std::shared_ptr<SvgPreparedRender> SvgArt::Prepare(int width, int height) const {
    if (!data_ || width <= 0 || height <= 0) return nullptr;
    // Refusals return null without a log line; Render makes the same budget check and reports it.
    if (!CheckSvgRender(data_->cost, width, height, RenderScale(*data_, width, height)).empty() ||
        !IsPictureSizeAllowed(width, height))
        return nullptr;
    auto job = std::make_shared<SvgPreparedRender>();
    job->bytes_ = data_->bytes;
    job->name_ = "SVG '" + data_->sourceName + "'";
    job->width_ = width;
    job->height_ = height;
    SvgPreparer::Instance().Submit(job);
    return job;
}

Picture SvgArt::RenderOrPlaceholder(int width, int height) const {
    Picture picture = Render(width, height);
    // Covers art that never loaded as well as a refused or failed render.
    return picture ? std::move(picture) : Picture::Placeholder(width, height);
}

Picture RenderSvg(std::span<const uint8_t> bytes, int width, int height,
                  std::string_view sourceName) {
    // Parses anew on every call; keep an SvgArt to draw one document at several sizes.
    const SvgArt art = SvgArt::Parse(bytes, sourceName);
    return art.isValid() ? art.Render(width, height) : Picture{};
}

Picture RenderSvgOrPlaceholder(std::span<const uint8_t> bytes, int width, int height,
                               std::string_view sourceName) {
    Picture picture = RenderSvg(bytes, width, height, sourceName);
    return picture ? std::move(picture) : Picture::Placeholder(width, height);
}

}  // namespace Engine

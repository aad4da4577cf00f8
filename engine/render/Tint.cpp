/*
 * Multiplies a picture by a colour on the CPU, working on premultiplied 32-bit pixels, and
 * remembers the latest result. TintCache::Get hands back the source for white and otherwise calls
 * TintedPicture when its remembered source, version or colour no longer match.
 */
#include "engine/render/Tint.h"

#include "engine/render/PictureAccess.h"

namespace Engine {

Picture TintedPicture(const Picture& source, Color tint) {
    const PictureData* src = PictureAccess::Data(source);
    if (!src) return {};
    Picture out = PictureAccess::Allocate(src->Width(), src->Height(), PictureFormat::rgba32,
                                          "TintedPicture");
    const PictureData* dst = PictureAccess::Data(out);
    if (!dst) return out;
    // Cairo requires a flush before its pixels are read directly, and the matching mark_dirty
    // after they are written.
    cairo_surface_flush(src->surface);
    const Rgba8 t = ToBytes(tint);
    // Premultiplied channels scale the same way as straight ones: c*a*tc*ta = (c*tc)*(a*ta).
    const unsigned ta = t.a, tr = MulDiv255(t.r, ta), tg = MulDiv255(t.g, ta),
                   tb = MulDiv255(t.b, ta);
    // For tint bytes (255, 128, 0, 128) the factors are tr 128, tg 64, tb 0, ta 128, so opaque
    // white becomes exactly those values and no colour exceeds its alpha.
    for (int y = 0; y < src->Height(); ++y) {
        const uint8_t* in = src->Pixels() + static_cast<size_t>(y) * src->Stride();
        auto* row =
            reinterpret_cast<uint32_t*>(dst->Pixels() + static_cast<size_t>(y) * dst->Stride());
        for (int x = 0; x < src->Width(); ++x) {
            uint32_t p;
            if (src->format == PictureFormat::rgba32) {
                p = reinterpret_cast<const uint32_t*>(in)[x];
            } else {
                p = PackPremultiplied(ReadPixel(src->format, in, x));
            }
            row[x] = (uint32_t{MulDiv255(p >> 24, ta)} << 24) |
                     (uint32_t{MulDiv255((p >> 16) & 0xff, tr)} << 16) |
                     (uint32_t{MulDiv255((p >> 8) & 0xff, tg)} << 8) | MulDiv255(p & 0xff, tb);
        }
    }
    cairo_surface_mark_dirty(dst->surface);
    return out;
}

const Picture& TintCache::Get(const Picture& source, uint64_t sourceVersion, Color tint) {
    if (IsWhite(tint)) return source;
    const Rgba8 b = ToBytes({tint.r, tint.g, tint.b, 1.0f});
    const uint32_t key = (uint32_t{b.r} << 16) | (uint32_t{b.g} << 8) | b.b;
    // Alpha is left out of the key, so a fade reuses the copy. The source is recognised by
    // address, and an empty copy is built again.
    if (source_ != &source || version_ != sourceVersion || key_ != key || !tinted_) {
        tinted_ = TintedPicture(source, {tint.r, tint.g, tint.b, 1.0f});
        source_ = &source;
        version_ = sourceVersion;
        key_ = key;
    }
    return tinted_;
}

void TintCache::Clear() {
    tinted_ = Picture();
    source_ = nullptr;
}

}  // namespace Engine

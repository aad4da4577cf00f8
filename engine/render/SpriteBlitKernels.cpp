/*
 * Blends one horizontal run of picture pixels, source-over, into 32-bit target pixels. The Span
 * routines step a 16.16 position along the run, fetch the 2x2 texels under it, filter them with
 * 7-bit weights, scale by opacity and then composite; the Over routines pair source pixel k with
 * target pixel k and skip the filtering. The vector forms repeat one integer recipe at different
 * widths, so a change to rounding or weights in one has to be made in all of them. No state is
 * kept between calls. The vector forms are compiled for specific instruction sets, so a caller
 * must know that the CPU has them before calling.
 */
#include "engine/render/SpriteBlitKernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Engine::BlitKernels {

namespace {

inline uint32_t Load(const uint8_t* p) {
    return *reinterpret_cast<const uint32_t*>(p);
}

// The first digit is the column and the second the row, so t10 is the right-hand neighbour and t01
// the one below. Values held here already have alphaFill applied, or are 0 where the picture has
// no texel.
struct Texels {
    uint32_t t00, t10, t01, t11;
};

// The 2x2 block under a sample whose top-left texel is (iu, iv).
inline Texels BlockAt(const SpanRun& r, int64_t iu, int64_t iv) {
    // One test covers all four reads, because the block also needs column iu + 1 and row iv + 1.
    // In a picture 4 wide, iu = 2 passes and reads columns 2 and 3, while iu = 3 would need column
    // 4 and drops to the checked path.
    if (iu >= 0 && iv >= 0 && iu < r.width - 1 && iv < r.height - 1) {
        const uint8_t* p0 = r.source + iv * r.stride + iu * 4;
        const uint8_t* p1 = p0 + r.stride;
        return {Load(p0) | r.alphaFill, Load(p0 + 4) | r.alphaFill, Load(p1) | r.alphaFill,
                Load(p1 + 4) | r.alphaFill};
    }
    auto at = [&](int64_t x, int64_t y) -> uint32_t {
        // A missing texel is 0 in every channel, and alphaFill is not applied to it. Filling it
        // would turn the surroundings of an opaque picture into opaque black and lose the soft
        // edge where the picture fades out.
        if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
        return Load(r.source + y * r.stride + x * 4) | r.alphaFill;
    };
    return {at(iu, iv), at(iu + 1, iv), at(iu, iv + 1), at(iu + 1, iv + 1)};
}

// Pixels `from` onwards of the run, one at a time.
inline void SpanFrom(const SpanRun& r, int from) {
    for (int k = from; k < r.count; ++k) {
        // k is widened before the multiply so that a long run with a large step cannot overflow 32
        // bits. The position is computed afresh from the start for every k, which lets the loop
        // begin at any `from`.
        const int64_t u = r.u + int64_t{k} * r.du, v = r.v + int64_t{k} * r.dv;
        // The shift rounds towards minus infinity, which samples just outside the left or top edge
        // depend on. A position of -0.25 is -16384 in 16.16, giving texel -1, and its bits 9 to 15
        // give a weight of 96 of 128 for texel 0.
        const Texels t = BlockAt(r, u >> 16, v >> 16);
        r.target[k] = BlendTexels(t.t00, t.t10, t.t01, t.t11, WeightOf(u), WeightOf(v),
                                  r.opacity, r.target[k]);
    }
}

// Pixels `from` onwards of a moved row, one at a time.
inline void OverFrom(const OverRun& r, int from) {
    for (int k = from; k < r.count; ++k)
        r.target[k] = BlendOver(r.source[k] | r.alphaFill, r.opacity, r.target[k]);
}

}  // namespace

void SpanPortable(const SpanRun& run) {
    SpanFrom(run, 0);
}

void OverPortable(const OverRun& run) {
    OverFrom(run, 0);
}

#if defined(__x86_64__)

// One pixel at a time, every channel of the 2x2 block in one register.
__attribute__((target("sse2"))) void SpanSse2(const SpanRun& run) {
    const SpanRun r = run;  // a local copy: the target's stores cannot alias it
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < r.count; ++k) {
        const int64_t u = r.u + int64_t{k} * r.du, v = r.v + int64_t{k} * r.dv;
        const Texels b = BlockAt(r, u >> 16, v >> 16);
        // A clear block leaves the target as it is, so skipping it changes no pixel. The full
        // arithmetic would agree: with a target channel of 200 and alpha 0, (200 * 255 + 128) *
        // 257 >> 16 is 200 again.
        if ((b.t00 | b.t10 | b.t01 | b.t11) == 0) continue;
        const int wu = static_cast<int>(WeightOf(u)), wv = static_cast<int>(WeightOf(v));
        // Holds the upper two texels as eight 16-bit channels, the left texel in the low half and
        // the right one in the high half, so that one multiply weights both.
        const __m128i top = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(b.t00)), _mm_cvtsi32_si128(int(b.t10))), zero);
        const __m128i bottom = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(b.t01)), _mm_cvtsi32_si128(int(b.t11))), zero);
        // Rows are mixed first. The two weights add up to 128, so a channel reaches at most 255 *
        // 128 = 32640, which still fits the signed 16-bit input of the multiply-add below.
        const __m128i rows =
            _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(128 - wv))),
                          _mm_mullo_epi16(bottom, _mm_set1_epi16(short(wv))));
        // Each channel of the left column beside the same channel of the right one.
        const __m128i pairs = _mm_unpacklo_epi16(rows, _mm_srli_si128(rows, 8));
        // The low half of each weight pair is 128 - wu and meets the left column, the high half is
        // wu and meets the right one. The products are added into one 32-bit sum per channel.
        __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32((wu << 16) | (128 - wu)));
        // The two passes scale by 128 * 128 = 1 << 14, so adding half of that rounds to nearest.
        // With wv = 0, wu = 32, left 100 and right 200, the sum is 96 * 12800 + 32 * 25600 =
        // 2048000, which comes out as 125.
        sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << 13)), 14);
        __m128i s16 = _mm_packs_epi32(sum, zero);  // B G R A in lanes 0..3
        // Colour and alpha are scaled alike, so the pixel stays premultiplied; 200 at opacity 128
        // becomes 100. The product stays below 65536, so the logical shift reads it correctly even
        // when the top bit is set. At 256 the scaling would change nothing.
        if (r.opacity < 256)
            s16 = _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_set1_epi16(short(r.opacity))), 8);
        // Copies lane 3, the alpha after opacity, over all four channels, so the target is dimmed
        // by the faded alpha and not by the texel's own.
        const __m128i alpha = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i d16 =
            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(r.target[k])), zero);
        // At most 255 * 255 + 128 = 65153, which fits an unsigned 16-bit lane. The next multiply
        // must therefore be the unsigned one.
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(255), alpha)),
                                  _mm_set1_epi16(128));
        // For a target channel of 200 under alpha 100, 200 * 155 + 128 = 31128, and 31128 * 257 >>
        // 16 is 122, the rounded value of 31000 / 255 = 121.57.
        t = _mm_mulhi_epu16(t, _mm_set1_epi16(257));  // / 255, rounded
        r.target[k] = static_cast<uint32_t>(
            _mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(s16, t), zero)));
    }
}

// The texels at `offset` from `from` where `mask` is set (the rest clear), widened to 64 bits.
__attribute__((target("avx2"), always_inline)) inline __m256i GatherAvx2(const int* from,
                                                                         __m128i offset,
                                                                         __m128i mask,
                                                                         __m128i fill) {
    // A lane with a clear mask is not read from memory and keeps the zero it starts with, so its
    // offset may point outside the picture. Offsets are in bytes, hence the scale of 1.
    const __m128i t = _mm_mask_i32gather_epi32(_mm_setzero_si128(), from, offset, mask, 1);
    // The fill is cut down by the same mask so that absent texels stay clear even in an opaque
    // picture. Widening leaves the upper 32 bits zero, free for the caller to OR in the right-hand
    // texel.
    return _mm256_cvtepu32_epi64(_mm_or_si128(t, _mm_and_si128(fill, mask)));
}

// Four pixels a step. Inside the picture a 64-bit gather brings each pixel's two texels of a
// row; at its edges (and for the last few pixels) masked 32-bit gathers read only the texels
// that exist. A pixel's channels then fill one 128-bit lane, so the weights are spread lane by
// lane.
__attribute__((target("avx2"))) void SpanAvx2(const SpanRun& r) {
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    // Lane i starts at the position of pixel i. Positions are held modulo 2^32 here, unlike the
    // 64-bit ones of the scalar loop, so each one that is sampled has to fit a signed 32-bit
    // value.
    __m128i u = _mm_add_epi32(_mm_set1_epi32(r.u), _mm_mullo_epi32(lanes, _mm_set1_epi32(r.du)));
    __m128i v = _mm_add_epi32(_mm_set1_epi32(r.v), _mm_mullo_epi32(lanes, _mm_set1_epi32(r.dv)));
    // Multiplied as unsigned because a strongly shrunk picture can have a step whose fourfold
    // overflows, which is undefined for signed integers. The wrapped step still leads to the right
    // position as long as that position itself fits.
    const __m128i du4 = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(r.du) * 4u));
    const __m128i dv4 = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(r.dv) * 4u));
    const __m128i stride = _mm_set1_epi32(r.stride);
    const __m128i low7 = _mm_set1_epi32(0x7f), high7 = _mm_set1_epi32(0x7f0000);
    const __m128i both128 = _mm_set1_epi32(0x00800080), low128 = _mm_set1_epi32(128);
    // The compares available here are signed "greater than", so "at least 0" is written as greater
    // than -1, and "the next column is at least 0" as greater than -2.
    const __m128i minus1 = _mm_set1_epi32(-1), minus2 = _mm_set1_epi32(-2);
    const __m128i width = _mm_set1_epi32(r.width), height = _mm_set1_epi32(r.height);
    const __m128i width1 = _mm_set1_epi32(r.width - 1), height1 = _mm_set1_epi32(r.height - 1);
    const __m128i fill4 = _mm_set1_epi32(static_cast<int>(r.alphaFill));
    const __m256i fill = _mm256_set1_epi32(static_cast<int>(r.alphaFill));
    // Unpacking works within 128-bit lanes: the low halves hold pixels 0 and 2, the high halves 1
    // and 3. These indices repeat a pixel's weight across the lane in which its channels end up.
    const __m256i pickEven = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i pickOdd = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    // Within each lane, moves every 16-bit channel of the left texel next to the same channel of
    // the right one, the layout the multiply-add needs.
    const __m256i pairUp = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                            0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i round = _mm256_set1_epi32(1 << 13);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opacity = _mm256_set1_epi16(static_cast<short>(r.opacity));
    const __m256i w255 = _mm256_set1_epi16(255), w128 = _mm256_set1_epi16(128);
    const int* base = reinterpret_cast<const int*>(r.source);
    const int* below = reinterpret_cast<const int*>(r.source + r.stride);
    const bool faded = r.opacity < 256;
    for (int k = 0; k < r.count; k += 4) {
        const __m128i iu = _mm_srai_epi32(u, 16), iv = _mm_srai_epi32(v, 16);
        // Computed for all lanes, including those outside the picture, where it may be negative or
        // too large. Such an offset is only used under a mask that keeps the lane from being read.
        const __m128i offset = _mm_add_epi32(_mm_mullo_epi32(iv, stride), _mm_slli_epi32(iu, 2));
        const __m128i inside = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi32(iu, minus1), _mm_cmpgt_epi32(width1, iu)),
            _mm_and_si128(_mm_cmpgt_epi32(iv, minus1), _mm_cmpgt_epi32(height1, iv)));
        __m256i t0, t1;
        const bool whole = k + 4 <= r.count;
        // Needs four real pixels as well as four inside positions, since the unmasked gather reads
        // all four lanes. Each 8-byte read brings texel iu in the low half and iu + 1 in the high
        // half.
        if (whole && _mm_movemask_ps(_mm_castsi128_ps(inside)) == 0xf) {
            t0 = _mm256_or_si256(
                _mm256_i32gather_epi64(reinterpret_cast<const long long*>(base), offset, 1), fill);
            t1 = _mm256_or_si256(
                _mm256_i32gather_epi64(reinterpret_cast<const long long*>(below), offset, 1), fill);
        } else {
            // With a count of 6 and k = 4, two pixels are left and lanes 0 and 1 are live. The
            // mask goes into row0 and row1 only, which is enough because each of the four texel
            // masks includes one of them.
            const __m128i live = _mm_cmpgt_epi32(_mm_set1_epi32(r.count - k), lanes);
            const __m128i col0 = _mm_and_si128(_mm_cmpgt_epi32(iu, minus1), _mm_cmpgt_epi32(width, iu));
            // True when column iu + 1 exists, so iu runs from -1 to width - 2. At iu = -1 the left
            // texel is missing but the right one is column 0 and still counts.
            const __m128i col1 = _mm_and_si128(_mm_cmpgt_epi32(iu, minus2), _mm_cmpgt_epi32(width1, iu));
            const __m128i row0 =
                _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(iv, minus1), _mm_cmpgt_epi32(height, iv)), live);
            const __m128i row1 =
                _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(iv, minus2), _mm_cmpgt_epi32(height1, iv)), live);
            const __m128i m00 = _mm_and_si128(col0, row0), m10 = _mm_and_si128(col1, row0);
            const __m128i m01 = _mm_and_si128(col0, row1), m11 = _mm_and_si128(col1, row1);
            // `base` is an int pointer, so + 1 moves one texel to the right. Shifting that texel
            // into the high half gives the same layout as the 64-bit gather, and the code after
            // the branch need not know which path ran.
            t0 = _mm256_or_si256(GatherAvx2(base, offset, m00, fill4),
                                 _mm256_slli_epi64(GatherAvx2(base + 1, offset, m10, fill4), 32));
            // At iv = -1 the offset is one stride short, so counting from `below` it lands on row
            // 0, the row that such a sample does touch.
            t1 = _mm256_or_si256(GatherAvx2(below, offset, m01, fill4),
                                 _mm256_slli_epi64(GatherAvx2(below + 1, offset, m11, fill4), 32));
        }
        // wv in both 16-bit halves, 128 - wv in both, and the pair (128 - wu, wu).
        const __m128i wv = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 9), low7),
                                        _mm_and_si128(_mm_slli_epi32(v, 7), high7));
        // Each half of wv is at most 127, so subtracting both halves at once cannot borrow from
        // one into the other.
        const __m128i iwv = _mm_sub_epi32(both128, wv);
        // Computes (wu << 16) - wu + 128 in one 32-bit lane. For wu = 32 that is 0x200000 - 32 +
        // 128 = 0x200060: 32 in the high half and 96 in the low one.
        const __m128i wu = _mm_add_epi32(_mm_sub_epi32(_mm_and_si128(_mm_slli_epi32(u, 7), high7),
                                                       _mm_and_si128(_mm_srli_epi32(u, 9), low7)),
                                         low128);
        // The upper halves are undefined after these casts. That does no harm because pickEven and
        // pickOdd index lanes 0 to 3 only.
        const __m256i wv8 = _mm256_castsi128_si256(wv), iwv8 = _mm256_castsi128_si256(iwv),
                      wu8 = _mm256_castsi128_si256(wu);
        // Pixels 0 and 2 (even), 1 and 3 (odd): a pixel's two texels as 16-bit channels.
        const __m256i evenRows = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(t0, zero),
                               _mm256_permutevar8x32_epi32(iwv8, pickEven)),
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(t1, zero),
                               _mm256_permutevar8x32_epi32(wv8, pickEven)));
        const __m256i oddRows = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(t0, zero),
                               _mm256_permutevar8x32_epi32(iwv8, pickOdd)),
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(t1, zero),
                               _mm256_permutevar8x32_epi32(wv8, pickOdd)));
        __m256i evenSum = _mm256_madd_epi16(_mm256_shuffle_epi8(evenRows, pairUp),
                                            _mm256_permutevar8x32_epi32(wu8, pickEven));
        __m256i oddSum = _mm256_madd_epi16(_mm256_shuffle_epi8(oddRows, pairUp),
                                           _mm256_permutevar8x32_epi32(wu8, pickOdd));
        evenSum = _mm256_srli_epi32(_mm256_add_epi32(evenSum, round), 14);
        oddSum = _mm256_srli_epi32(_mm256_add_epi32(oddSum, round), 14);
        // Packing takes the even and odd pixel of each lane in turn, which undoes the split and
        // restores pixel order without a further permute.
        __m256i s = _mm256_packs_epi32(evenSum, oddSum);  // pixels 0 1 | 2 3
        if (faded) s = _mm256_srli_epi16(_mm256_mullo_epi16(s, opacity), 8);
        const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xff), 0xff);
        int* out = reinterpret_cast<int*>(r.target + k);
        const __m128i live = whole ? minus1 : _mm_cmpgt_epi32(_mm_set1_epi32(r.count - k), lanes);
        // The masked load does not touch memory past the end of the run and gives zeros there. The
        // masked store below likewise leaves the pixels after the run as they were.
        const __m256i d = _mm256_cvtepu8_epi16(
            whole ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(out)) : _mm_maskload_epi32(out, live));
        __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(w255, alpha)), w128);
        t = _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
        // Packing against zero leaves two finished pixels at the bottom of each 128-bit lane. The
        // permute takes 64-bit parts 0 and 2 to bring all four pixels together in the low half.
        const __m128i result = _mm256_castsi256_si128(
            _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_add_epi16(s, t), zero), 0x08));
        if (whole)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
        else
            _mm_maskstore_epi32(out, live, result);
        // Advanced last, since the weights above are taken from the same u and v as the texel
        // indices.
        u = _mm_add_epi32(u, du4);
        v = _mm_add_epi32(v, dv4);
    }
}

// Four pixels a step; a step wholly clear is skipped and a wholly opaque one copied.
__attribute__((target("sse2"))) void OverSse2(const OverRun& r) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i fill = _mm_set1_epi32(static_cast<int>(r.alphaFill));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i opacity = _mm_set1_epi16(static_cast<short>(r.opacity));
    const __m128i w255 = _mm_set1_epi16(255), w128 = _mm_set1_epi16(128);
    const bool faded = r.opacity < 256;
    int k = 0;
    for (; k + 4 <= r.count; k += 4) {
        const __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r.source + k)), fill);
        const __m128i alpha32 = _mm_and_si128(s, alphaMask);
        // Compares the whole pixel and not just its alpha. This comes before the target is read,
        // so clear stretches of a picture cost one source load a step.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
        auto* out = reinterpret_cast<__m128i*>(r.target + k);
        // With all four alphas at 255 the target's share is 0 and the result is the source itself.
        // A faded run cannot take this path, because opacity lowers the alpha first.
        if (!faded && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha32, alphaMask)) == 0xffff) {
            _mm_storeu_si128(out, s);
            continue;
        }
        __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
        if (faded) {
            lo = _mm_srli_epi16(_mm_mullo_epi16(lo, opacity), 8);
            hi = _mm_srli_epi16(_mm_mullo_epi16(hi, opacity), 8);
        }
        const __m128i d = _mm_loadu_si128(out);
        auto blend = [&](__m128i s16, __m128i d16) {
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);
            __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(w255, a)), w128);
            t = _mm_mulhi_epu16(t, _mm_set1_epi16(257));
            return _mm_add_epi16(s16, t);
        };
        // The low and high unpack split the pixels into two pairs, and packing them in the same
        // order puts them back in place.
        _mm_storeu_si128(out, _mm_packus_epi16(blend(lo, _mm_unpacklo_epi8(d, zero)),
                                               blend(hi, _mm_unpackhi_epi8(d, zero))));
    }
    // Finishes the 0 to 3 pixels that do not fill a step with the scalar loop, starting where the
    // vector loop stopped.
    OverFrom(r, k);
}

// Source-over for four pixels held as 16-bit channels. `s16` must already include opacity, because
// the alpha that dims `d16` is taken from it.
__attribute__((target("avx2"), always_inline)) inline __m256i OverAvx2Lanes(__m256i s16,
                                                                            __m256i d16) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xff), 0xff);
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                                 _mm256_set1_epi16(128));
    t = _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
    return _mm256_add_epi16(s16, t);
}

// Eight pixels a step, the last few under a mask.
__attribute__((target("avx2"))) void OverAvx2(const OverRun& r) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i fill = _mm256_set1_epi32(static_cast<int>(r.alphaFill));
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i opacity = _mm256_set1_epi16(static_cast<short>(r.opacity));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const bool faded = r.opacity < 256;
    for (int k = 0; k < r.count; k += 8) {
        const bool whole = k + 8 <= r.count;
        const __m256i live = whole ? _mm256_set1_epi32(-1)
                                   : _mm256_cmpgt_epi32(_mm256_set1_epi32(r.count - k), lanes);
        int* in = const_cast<int*>(reinterpret_cast<const int*>(r.source + k));
        int* out = reinterpret_cast<int*>(r.target + k);
        __m256i s = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in))
                          : _mm256_maskload_epi32(in, live);
        // The fill would otherwise set bits in lanes past the end of the run. Clearing them lets
        // the all-clear test below answer for live pixels alone.
        s = _mm256_and_si256(_mm256_or_si256(s, fill), live);
        if (_mm256_testz_si256(s, s)) continue;
        // Limited to whole steps because the store writes all eight pixels. An opaque tail goes
        // through the blend instead and ends up with the same values.
        if (whole && !faded &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), alphaMask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), s);
            continue;
        }
        __m256i lo = _mm256_unpacklo_epi8(s, zero), hi = _mm256_unpackhi_epi8(s, zero);
        if (faded) {
            lo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, opacity), 8);
            hi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, opacity), 8);
        }
        const __m256i d = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out))
                                : _mm256_maskload_epi32(out, live);
        // Unpack and pack both work within 128-bit lanes, so their reordering cancels out and no
        // permute is needed, unlike in SpanAvx2.
        const __m256i result = _mm256_packus_epi16(OverAvx2Lanes(lo, _mm256_unpacklo_epi8(d, zero)),
                                                   OverAvx2Lanes(hi, _mm256_unpackhi_epi8(d, zero)));
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
        else
            _mm256_maskstore_epi32(out, live, result);
    }
}

// GCC 12's AVX-512 headers start many intrinsics from a self-initialised "undefined" vector,
// which its own -Wuninitialized then reports inside every caller.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Counterpart of GatherAvx2 with a bit mask: unselected lanes are not read, do not receive the
// fill and stay zero. The result has one texel in the low half of each 64-bit lane.
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline __m512i GatherAvx512(
    const uint8_t* from, __m256i offset, __mmask8 mask, __m256i fill) {
    const __m256i t = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), mask, offset, from, 1);
    return _mm512_cvtepu32_epi64(_mm256_mask_or_epi32(t, mask, t, fill));
}

// Eight texel pairs at byte offsets `o` from `from`: on the CPUs measured, eight plain loads
// put together beat one gather of eight.
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline __m512i LoadPairs(
    const uint8_t* from, const int32_t* o) {
    // All eight pairs are read whatever the caller's mask says, so every offset must have 8
    // readable bytes behind it, including those of lanes past the end of the run.
    auto pair = [&](int i) {
        uint64_t v;
        __builtin_memcpy(&v, from + o[i], 8);
        return v;
    };
    // The intrinsic takes its upper half first, hence pair 1 before pair 0. Pair i ends up in
    // 64-bit lane i, matching the lane order of the weights.
    const __m128i a = _mm_set_epi64x(static_cast<long long>(pair(1)), static_cast<long long>(pair(0)));
    const __m128i b = _mm_set_epi64x(static_cast<long long>(pair(3)), static_cast<long long>(pair(2)));
    const __m128i c = _mm_set_epi64x(static_cast<long long>(pair(5)), static_cast<long long>(pair(4)));
    const __m128i d = _mm_set_epi64x(static_cast<long long>(pair(7)), static_cast<long long>(pair(6)));
    const __m256i lo = _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
    const __m256i hi = _mm256_inserti128_si256(_mm256_castsi128_si256(c), d, 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}

// The arithmetic of the AVX2 form, eight pixels a step, the last few under a mask.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void SpanAvx512(const SpanRun& r) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i u =
        _mm256_add_epi32(_mm256_set1_epi32(r.u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(r.du)));
    __m256i v =
        _mm256_add_epi32(_mm256_set1_epi32(r.v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(r.dv)));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(r.du) * 8u));
    const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(r.dv) * 8u));
    const __m256i stride = _mm256_set1_epi32(r.stride);
    const __m256i low7 = _mm256_set1_epi32(0x7f), high7 = _mm256_set1_epi32(0x7f0000);
    const __m256i both128 = _mm256_set1_epi32(0x00800080), low128 = _mm256_set1_epi32(128);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i width = _mm256_set1_epi32(r.width), height = _mm256_set1_epi32(r.height);
    const __m256i width1 = _mm256_set1_epi32(r.width - 1), height1 = _mm256_set1_epi32(r.height - 1);
    const __m256i fill8 = _mm256_set1_epi32(static_cast<int>(r.alphaFill));
    const __m512i fill = _mm512_set1_epi32(static_cast<int>(r.alphaFill));
    const __m512i pickEven = _mm512_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6);
    const __m512i pickOdd = _mm512_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3, 5, 5, 5, 5, 7, 7, 7, 7);
    const __m512i pairUp = _mm512_broadcast_i32x4(
        _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
    const __m512i round = _mm512_set1_epi32(1 << 13);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i opacity = _mm512_set1_epi16(static_cast<short>(r.opacity));
    const __m512i w255 = _mm512_set1_epi16(255), w128 = _mm512_set1_epi16(128);
    const uint8_t* below = r.source + r.stride;
    const bool faded = r.opacity < 256;
    // Every texel pair a step reads lies inside the picture once its position is clamped, so
    // a step at an edge reads as much as one inside it; a picture one texel wide or high has no
    // pair to clamp to and gathers texel by texel.
    const bool pairs = r.width >= 2 && r.height >= 2;
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i width2 = _mm256_set1_epi32(r.width - 2), height2 = _mm256_set1_epi32(r.height - 2);
    for (int k = 0; k < r.count; k += 8) {
        // This step works on the saved copies because u and v move on right away. The weights
        // further down must use uk and vk, or they would belong to pixels eight further along.
        const __m256i uk = u, vk = v;
        u = _mm256_add_epi32(u, du8);
        v = _mm256_add_epi32(v, dv8);
        const int left = r.count - k;
        // With 3 pixels left this is (1 << 3) - 1 = 7, so lanes 0 to 2 are live.
        const __mmask8 live = left >= 8 ? 0xff : static_cast<__mmask8>((1u << left) - 1);
        const __m256i iu = _mm256_srai_epi32(uk, 16), iv = _mm256_srai_epi32(vk, 16);
        const __m256i offset =
            _mm256_add_epi32(_mm256_mullo_epi32(iv, stride), _mm256_slli_epi32(iu, 2));
        // Unsigned compares: a texel column or row below 0 reads as far past the end.
        const __mmask8 inside = _mm256_cmplt_epu32_mask(iu, width1) & _mm256_cmplt_epu32_mask(iv, height1);
        __m512i t0, t1;
        // Dead lanes have to fail this test, since LoadPairs reads all eight and a position past
        // the end of the run may lie anywhere.
        if ((inside & live) == 0xff) {
            alignas(32) int32_t o[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(o), offset);
            t0 = _mm512_or_si512(LoadPairs(r.source, o), fill);
            t1 = _mm512_or_si512(LoadPairs(below, o), fill);
        } else if (pairs) {
            // Each sample of the run touches the picture: its top-left texel is at most one
            // column or row outside, so the clamped pair holds what it needs, shifted.
            const __m256i cu = _mm256_min_epi32(_mm256_max_epi32(iu, _mm256_setzero_si256()), width2);
            const __m256i cv = _mm256_min_epi32(_mm256_max_epi32(iv, _mm256_setzero_si256()), height2);
            const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(cv, stride), _mm256_slli_epi32(cu, 2));
            alignas(32) int32_t o[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(o), at);
            __m512i a = _mm512_or_si512(LoadPairs(r.source, o), fill);
            __m512i b = _mm512_or_si512(LoadPairs(below, o), fill);
            // Left of the picture the pair is (clear, texel 0); right of it (last texel, clear).
            const __mmask8 leftOf = _mm256_cmpeq_epi32_mask(iu, minusOne);
            const __mmask8 rightOf = _mm256_cmpeq_epi32_mask(iu, width1);
            // In a picture 4 wide, iu = 3 is clamped to 2 and loads texels 2 and 3; the right
            // shift leaves (texel 3, clear). At iu = -1 texels 0 and 1 are loaded and the left
            // shift gives (clear, texel 0). A live sample at iu = -2 would match neither mask and
            // show the edge pair unshifted, which is why runs must not reach that far.
            a = _mm512_mask_srli_epi64(_mm512_mask_slli_epi64(a, leftOf, a, 32), rightOf, a, 32);
            b = _mm512_mask_srli_epi64(_mm512_mask_slli_epi64(b, leftOf, b, 32), rightOf, b, 32);
            // Above it the block is (clear, row 0); below it (last row, clear).
            const __mmask8 above = _mm256_cmpeq_epi32_mask(iv, minusOne);
            const __mmask8 under = _mm256_cmpeq_epi32_mask(iv, height1);
            // In a picture 4 high, iv = 3 is clamped to 2, so a is row 2 and b is row 3: the upper
            // row takes b and the lower one is cleared. Dead lanes were loaded from clamped
            // positions, and `live` clears them here.
            t0 = _mm512_maskz_mov_epi64(static_cast<__mmask8>(live & ~above), _mm512_mask_mov_epi64(a, under, b));
            t1 = _mm512_maskz_mov_epi64(static_cast<__mmask8>(live & ~under), _mm512_mask_mov_epi64(b, above, a));
        } else {
            const __mmask8 col0 = _mm256_cmplt_epu32_mask(iu, width);
            // Adding one before the unsigned compare lets iu = -1 wrap to 0 and pass. In a picture
            // one texel wide, iu = -1 therefore sees column 0 as its right texel and iu = 0 sees
            // it as its left.
            const __mmask8 col1 = _mm256_cmplt_epu32_mask(_mm256_add_epi32(iu, one), width);
            const __mmask8 row0 = _mm256_cmplt_epu32_mask(iv, height) & live;
            const __mmask8 row1 = _mm256_cmplt_epu32_mask(_mm256_add_epi32(iv, one), height) & live;
            // These are byte pointers, so the right-hand texel is + 4, where the AVX2 form adds 1
            // to an int pointer.
            t0 = _mm512_or_si512(
                GatherAvx512(r.source, offset, col0 & row0, fill8),
                _mm512_slli_epi64(GatherAvx512(r.source + 4, offset, col1 & row0, fill8), 32));
            t1 = _mm512_or_si512(
                GatherAvx512(below, offset, col0 & row1, fill8),
                _mm512_slli_epi64(GatherAvx512(below + 4, offset, col1 & row1, fill8), 32));
        }
        const __m256i wv = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(vk, 9), low7),
                                           _mm256_and_si256(_mm256_slli_epi32(vk, 7), high7));
        const __m256i iwv = _mm256_sub_epi32(both128, wv);
        const __m256i wu =
            _mm256_add_epi32(_mm256_sub_epi32(_mm256_and_si256(_mm256_slli_epi32(uk, 7), high7),
                                              _mm256_and_si256(_mm256_srli_epi32(uk, 9), low7)),
                             low128);
        // As in the AVX2 form, the upper halves are undefined after the casts, and the pick
        // indices stay within lanes 0 to 7.
        const __m512i wv16 = _mm512_castsi256_si512(wv), iwv16 = _mm512_castsi256_si512(iwv),
                      wu16 = _mm512_castsi256_si512(wu);
        const __m512i evenRows = _mm512_add_epi16(
            _mm512_mullo_epi16(_mm512_unpacklo_epi8(t0, zero),
                               _mm512_permutexvar_epi32(pickEven, iwv16)),
            _mm512_mullo_epi16(_mm512_unpacklo_epi8(t1, zero),
                               _mm512_permutexvar_epi32(pickEven, wv16)));
        const __m512i oddRows = _mm512_add_epi16(
            _mm512_mullo_epi16(_mm512_unpackhi_epi8(t0, zero),
                               _mm512_permutexvar_epi32(pickOdd, iwv16)),
            _mm512_mullo_epi16(_mm512_unpackhi_epi8(t1, zero),
                               _mm512_permutexvar_epi32(pickOdd, wv16)));
        __m512i evenSum = _mm512_madd_epi16(_mm512_shuffle_epi8(evenRows, pairUp),
                                            _mm512_permutexvar_epi32(pickEven, wu16));
        __m512i oddSum = _mm512_madd_epi16(_mm512_shuffle_epi8(oddRows, pairUp),
                                           _mm512_permutexvar_epi32(pickOdd, wu16));
        evenSum = _mm512_srli_epi32(_mm512_add_epi32(evenSum, round), 14);
        oddSum = _mm512_srli_epi32(_mm512_add_epi32(oddSum, round), 14);
        __m512i s = _mm512_packs_epi32(evenSum, oddSum);  // pixels 0 1 | 2 3 | 4 5 | 6 7
        if (faded) s = _mm512_srli_epi16(_mm512_mullo_epi16(s, opacity), 8);
        uint32_t* out = r.target + k;
        const __m512i alpha = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, 0xff), 0xff);
        const __m512i d = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi32(live, out));
        __m512i t = _mm512_add_epi16(_mm512_mullo_epi16(d, _mm512_sub_epi16(w255, alpha)), w128);
        t = _mm512_mulhi_epu16(t, _mm512_set1_epi16(257));
        // This narrowing keeps all sixteen-bit lanes in order across the full register, so the
        // permute of the AVX2 form is not needed. It saturates at 255, and the mask leaves pixels
        // after the run untouched.
        _mm256_mask_storeu_epi32(out, live, _mm512_cvtusepi16_epi8(_mm512_add_epi16(s, t)));
    }
}

// The blend of OverAvx2Lanes for eight pixels. It too expects opacity to have been applied to
// `s16`.
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline __m512i OverAvx512Lanes(
    __m512i s16, __m512i d16) {
    const __m512i a = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s16, 0xff), 0xff);
    __m512i t = _mm512_add_epi16(
        _mm512_mullo_epi16(d16, _mm512_sub_epi16(_mm512_set1_epi16(255), a)), _mm512_set1_epi16(128));
    t = _mm512_mulhi_epu16(t, _mm512_set1_epi16(257));
    return _mm512_add_epi16(s16, t);
}

// Sixteen pixels a step, the last few under a mask.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void OverAvx512(const OverRun& r) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i fill = _mm512_set1_epi32(static_cast<int>(r.alphaFill));
    const __m512i alphaMask = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i opacity = _mm512_set1_epi16(static_cast<short>(r.opacity));
    const bool faded = r.opacity < 256;
    for (int k = 0; k < r.count; k += 16) {
        const __mmask16 live =
            r.count - k >= 16 ? 0xffff : static_cast<__mmask16>((1u << (r.count - k)) - 1);
        // The outer mask keeps the fill out of dead lanes, so they are fully clear in both tests
        // that follow.
        const __m512i s = _mm512_maskz_or_epi32(live, _mm512_maskz_loadu_epi32(live, r.source + k), fill);
        if (_mm512_test_epi32_mask(s, s) == 0) continue;
        // Dead lanes have alpha 0 and cannot match, so comparing with `live` means that every real
        // pixel is opaque. This also lets a short tail be copied directly, through the masked
        // store.
        if (!faded && _mm512_cmpeq_epi32_mask(_mm512_and_si512(s, alphaMask), alphaMask) == live) {
            _mm512_mask_storeu_epi32(r.target + k, live, s);
            continue;
        }
        __m512i lo = _mm512_unpacklo_epi8(s, zero), hi = _mm512_unpackhi_epi8(s, zero);
        if (faded) {
            lo = _mm512_srli_epi16(_mm512_mullo_epi16(lo, opacity), 8);
            hi = _mm512_srli_epi16(_mm512_mullo_epi16(hi, opacity), 8);
        }
        const __m512i d = _mm512_maskz_loadu_epi32(live, r.target + k);
        // The lane-wise unpack and pack cancel each other's reordering, and the mask limits the
        // write to the pixels of the run.
        _mm512_mask_storeu_epi32(
            r.target + k, live,
            _mm512_packus_epi16(OverAvx512Lanes(lo, _mm512_unpacklo_epi8(d, zero)),
                                OverAvx512Lanes(hi, _mm512_unpackhi_epi8(d, zero))));
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

}  // namespace Engine::BlitKernels

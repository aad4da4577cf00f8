#include <zlib.h>

#include <vector>

#include "fuzz/render/FuzzCommon.h"

namespace {

// Mutated chunks almost always fail their checksum and never reach the chunk parsers, so the
// checksums are repaired first: the decoder then sees every mutation.
std::vector<uint8_t> WithRepairedChecksums(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                                (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length > bytes.size() - at - 12) break;
        const uLong crc = crc32(0, bytes.data() + at + 4, static_cast<uInt>(length + 4));
        uint8_t* out = bytes.data() + at + 8 + length;
        out[0] = uint8_t(crc >> 24), out[1] = uint8_t(crc >> 16), out[2] = uint8_t(crc >> 8),
        out[3] = uint8_t(crc);
        at += 12 + length;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Fuzz::QuietLogs();
    Engine::Fuzz::CheckPicture(Engine::DecodePng({data, size}, "fuzz"));
    const std::vector<uint8_t> repaired = WithRepairedChecksums(data, size);
    Engine::Fuzz::CheckPicture(Engine::DecodePng(repaired, "fuzz"));
    return 0;
}

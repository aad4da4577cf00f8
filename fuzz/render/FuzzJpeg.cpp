/*
 * Decodes the input as a JPEG and checks the resulting picture.
 */
#include "fuzz/render/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Fuzz::QuietLogs();
    Engine::Fuzz::CheckPicture(Engine::DecodeJpeg({data, size}, "fuzz"));
    return 0;
}

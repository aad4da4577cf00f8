// Makes the SDK's packaged defaults:
//   sdkpack config IN.json OUT.bin     a GameConfig document in the binary object form
//   sdkpack sheet INDEX OUT.png        a promotion sprite sheet
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/BinaryObject.h"
#include "game/korvane/Records.h"
#include "tools/devbackend/DevBackend.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: sdkpack config IN.json OUT.bin | sdkpack sheet INDEX OUT.png\n", stderr);
        return 64;
    }
    std::string what = argv[1];
    std::vector<unsigned char> bytes;
    if (what == "config") {
        std::ifstream in(argv[2]);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        try {
            // Read as the game reads it, so a document the game would refuse is refused here.
            auto config = Korvane::SDK::GameConfig::FromJson(Korvane::SDK::ParseJson(text));
            bytes = Engine::EncodeBinaryObject("GameConfig", 1, config.ToJson());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sdkpack: %s: %s\n", argv[2], e.what());
            return 1;
        }
    } else if (what == "sheet") {
        bytes = DevBackend::PromotionSheet(std::atoi(argv[2]));
    } else {
        return 64;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}

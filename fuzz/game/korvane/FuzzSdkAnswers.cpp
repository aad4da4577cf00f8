// Everything the publisher's backend (or a file it shaped) can hand the game: the first byte
// picks the reader (modulo 9), the rest is the answer. Readers must refuse with an exception the SDK
// catches, never crash; what they accept must survive a write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/BinaryObject.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "game/korvane/CrossPromo.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/Records.h"

using namespace Korvane::SDK;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

template <class Record>
void RoundTrip(const Record& first) {
    Record second = Record::FromJson(ParseJson(first.ToJson().dump()));
    Check(second.ToJson() == first.ToJson());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::span<const uint8_t> bytes(data + 1, size - 1);
    try {
        switch (data[0] % 9) {
            case 0: ResponseData::FromJson(ParseJson(text)); break;
            case 1: RoundTrip(GameConfig::FromJson(ParseJson(text))); break;
            case 2:
                for (auto& promo : GetCrossPromoArray(text)) RoundTrip(promo);
                break;
            case 3: ParseAuthenAnswer(text); break;
            case 4: RoundTrip(TrackingEvent::FromJson(ParseJson(text))); break;
            case 5: {
                auto decoded = Engine::DecodeBinaryObject(bytes, "GameConfig", 1, "'save.bin'");
                if (decoded) RoundTrip(GameConfig::FromJson(decoded.Value()));
                break;
            }
            case 6: Engine::Texture::Decode(bytes, "promotion image"); break;
            case 7: {  // "tracking.bin" of an older build
                auto decoded = Engine::DecodeBinaryObject(bytes, "TrackingEvents", 1, "'tracking.bin'");
                if (decoded && decoded.Value().is_array()) {
                    for (const auto& e : decoded.Value()) RoundTrip(TrackingEvent::FromJson(e));
                }
                break;
            }
            case 8: {  // one promotion ("cp_def.bin"), cut into cells as its tile would
                Korvane::CrossPromo::CrossPromoData promo;
                promo.response = CrossPromoResponse::FromJson(ParseJson(text));
                RoundTrip(*promo.response);
                static const auto sheet = std::make_shared<Engine::Texture>(Engine::Picture::Create(64, 32));
                promo.texture = sheet;
                Korvane::CrossPromo::UpdateCrossPromoImageInfo(promo);
                Check(promo.cellSize > 0 && promo.gridSize.x >= 0 && promo.gridSize.y >= 0);
                break;
            }
        }
    } catch (const RecordError&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}

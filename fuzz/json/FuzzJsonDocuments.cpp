// Every JSON document the game reads from its content, through the shared reader and then the
// loader of each kind (timeline, mixer, mesh, story, a doodle tool's strokes), and the short
// form messages use.
#include <string>
#include <string_view>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/scene/FieldCodec.h"
#include "engine/timeline/TimelineAsset.h"
#include "game/story/StoryProgressionScript.h"
#include "tools/doodle/DrawingInput.h"

using namespace Engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    DoodleTool::ParseStrokes(std::string(text), error);
    JsonFault fault;
    auto json = ReadJson(text, &fault);
    if (!json) {
        if (fault.reason.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (Describe(*json).size() > 60) __builtin_trap();
    TimelineAsset::FromJson(*json, "fuzz.json", error);
    AudioMixer::FromJson(*json, "fuzz", error);
    Mesh::FromJson(*json, error);
    Data::StoryProgressionScript story;
    PlainReadContext ctx;
    if (FieldCodec<Data::StoryProgressionScript>::Read(*json, story, ctx)) story.Validate();
    return 0;
}

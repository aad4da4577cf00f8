// Loads the input as an animator controller (its clips inline or from a private content
// folder), then does what a game does with one: binds it to an object, sets parameters, runs
// frames and dumps it. A faulty file must be refused with errors, never half-loaded.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation/AnimationDump.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Registry.h"

using namespace Engine;

namespace {

// A component made to be animated. Its four fields give clip curves a number, a colour, a string
// and an integer to drive, and its two operations give clip events a target without an argument
// (Tick) and one with a string (Say).
struct Dial : Component {
    float level = 0;
    Color tint;
    std::string word;
    int count = 0;
    void Tick() { ++count; }
    // Keeps at most the first eight bytes, so a long argument cannot make word grow: "abcdefghij"
    // is stored as "abcdefgh".
    void Say(const std::string& w) { word = w.substr(0, 8); }
};

// The parent folders are created first because an ofstream does not make them. The stream is a
// temporary, so it is flushed and closed by the end of its statement and the file is complete when
// Write returns.
void Write(const std::filesystem::path& folder, const std::string& relative, const std::string& text) {
    auto file = folder / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

// Clips refer to the component, its fields and its operations by these strings, so they must match
// the names in the JSON that LLVMFuzzerInitialize writes.
INKSTORY_COMPONENT(Dial, "Dial") {
    type.Field("level", &Dial::level)
        .Field("tint", &Dial::tint)
        .Field("word", &Dial::word)
        .Field("count", &Dial::count)
        .Operation("Tick", &Dial::Tick)
        .Operation("Say", &Dial::Say);
}

// libFuzzer calls this once before the first input, so all inputs of a process share one content
// folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsoleEnabled(false);
    // mkdtemp overwrites the six X characters in place, hence a mutable string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "inkstory-fuzz-animation-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(pattern.data());
    Paths::SetAssetsFolder(folder);
    // The first curve takes level from 0 to 1 over one second. The second needs a child named
    // "Kid" under the animated object, and the event calls Tick halfway through.
    Write(folder, "animations/a.anim.json", R"({"loop": true, "curves": [{"component": "Dial", "property": "level", "keys": [[0, 0], [1, 1]]},
        {"path": "Kid", "component": "Transform", "property": "position", "keys": [[0, [0, 0]], [0.5, [1, 2]]]}],
        "events": [{"time": 0.5, "component": "Dial", "operation": "Tick"}]})");
    Write(folder, "animations/b.anim.json", R"({"length": 2, "curves": [{"component": "Dial", "property": "level", "keys": [[0, 5], [2, -5]]},
        {"component": "Dial", "property": "word", "keys": [[0, "b"]]}]})");
    // Two faulty clips for controllers to refer to: this one animates a field Dial does not
    // register, the next is JSON that breaks off inside an array.
    Write(folder, "animations/bad.anim.json", R"({"curves": [{"component": "Dial", "property": "nope", "keys": [[0, 1]]}]})");
    Write(folder, "animations/cut.anim.json", "{\"curves\": [");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // With exceptions turned off, nlohmann reports bad syntax as a discarded value, which is not a
    // finding here.
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded()) return 0;
    std::vector<std::string> errors;
    auto controller = AnimatorController::FromJson(document, "fuzz.controller.json", errors);
    if (!controller) {
        if (errors.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    // The other half of the contract: a controller that is returned must not come with errors.
    if (!errors.empty()) __builtin_trap();
    World world;
    GameObject* object = GameObject::Create("Puppet");
    object->AddComponent<Dial>();
    // The name and parent match the path "Kid" in clip a, so its position curve finds a transform
    // to move.
    GameObject::Create("Kid", &object->transform());
    auto* animator = object->AddComponent<Animator>();
    animator->controller = controller;
    // The periods differ so that parameters change in many combinations: triggers fire on frames
    // 0, 7, 14 and so on, booleans are true on every third frame, integers cycle through 0 to 4
    // and floats climb from -1 to about 2.9.
    for (int frame = 0; frame < 40; ++frame) {
        for (const auto& p : controller->parameters) {
            switch (p.type) {
                case AnimatorParameterType::trigger: if (frame % 7 == 0) animator->SetTrigger(p.name); break;
                case AnimatorParameterType::boolean: animator->SetBool(p.name, frame % 3 == 0); break;
                case AnimatorParameterType::integer: animator->SetInteger(p.name, frame % 5); break;
                case AnimatorParameterType::floating: animator->SetFloat(p.name, frame * 0.1f - 1); break;
            }
        }
        // Halfway through, jumps straight to a state whatever the transitions say. This needs a
        // first layer with at least one state, as back() on an empty list is undefined.
        if (frame == 20) animator->Play(controller->layers[0].states.back().name);
        world.Step();
        if (!object->isDestroying() && !Object::IsAlive(animator->Id())) break;
    }
    std::string dump = DumpController(*controller);
    return dump.empty() ? 1 : 0;
}

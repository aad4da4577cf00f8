// The scene-dump program, run as content authors run it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/engine/scene/SceneTestSupport.h"

using SceneTest::TempContent;
using ::testing::HasSubstr;

namespace {

// What one run of the program gave. A status of -1 means that no exit code was obtained, which
// keeps it apart from the 0, 1 and 2 the tests look for.
struct ToolRun {
    int status = -1;
    std::string out;
};

// Standard output and error together.
ToolRun RunTool(const std::string& arguments) {
    ToolRun run;
    // popen hands this line to the shell, which splits it at spaces, so a path in the arguments
    // must hold no spaces or shell characters. The pipe carries standard output only; 2>&1 brings
    // the error messages into it.
    std::string command = std::string(SCENE_DUMP_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Reads until fread returns 0. The length n is passed on because the buffer has no ending
    // zero, and the output is drained before pclose so the program can finish writing.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be taken out of it. A
    // process that ended by a signal has no exit code and gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(SceneDumpTool, PrintsTheLoadedHierarchy) {
    TempContent content;
    content.Write("templates/lamp.json", R"({"name": "Lamp", "children": [{"name": "Bulb", "active": false}]})");
    auto scene = content.Write("scenes/room.json", R"({"objects": [{"name": "Room", "layer": 4,
        "children": [{"template": "templates/lamp.json", "transform": {"position": [2, 0]}}]}]})");
    ToolRun run = RunTool(scene.string() + " --content " + content.Path().string());
    EXPECT_EQ(run.status, 0) << run.out;
    // The file gives the scene no name: 'room' comes from its file name, and the path in brackets
    // is relative to the --content folder.
    EXPECT_THAT(run.out, HasSubstr("Scene 'room' (scenes/room.json): 1 root object\n"
                                   "- Room  [active, layer 4, tag Untagged]\n"));
    // Lamp stays on layer 0 under a parent on layer 4, and takes its position from the entry that
    // places the template.
    EXPECT_THAT(run.out, HasSubstr("    - Lamp  [active, layer 0, tag Untagged]\n"
                                   "        transform  position [2, 0, 0]"));
    EXPECT_THAT(run.out, HasSubstr("        - Bulb  [inactive"));
}

TEST(SceneDumpTool, ExitsWithTheErrorsOfABadFile) {
    TempContent content;
    // Two separate faults, an unknown type and a template that is not there, to see that one run
    // prints both.
    auto scene = content.Write("scenes/bad.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]},
        {"name": "B", "children": [{"template": "templates/none.json"}]}]})");
    ToolRun run = RunTool(scene.string() + " --content " + content.Path().string());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("scenes/bad.json: object 'A': unknown component type 'NoSuchType'"));
    EXPECT_THAT(run.out, HasSubstr("templates/none.json: the template file does not exist"));
    // No listing may follow the errors; "root object" stands in its heading line.
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("root object")));

    ToolRun malformed = RunTool(content.Write("scenes/cut.json", "{\"objects\": [").string() + " --content " + content.Path().string());
    EXPECT_EQ(malformed.status, 1);
    EXPECT_THAT(malformed.out, HasSubstr("scenes/cut.json: line 1, column"));

    // A call without arguments ends with 2, apart from the 1 for a file that cannot be loaded.
    EXPECT_EQ(RunTool("").status, 2);
    EXPECT_EQ(RunTool((content.Path() / "scenes/none.json").string()).status, 1);
}

// Assets a scene names are read with the same depth limit as the scene itself: a file nested
// far deeper is refused with its place, where building the message once overflowed the stack.
TEST(SceneDumpTool, RefusesAssetsNestedTooDeep) {
    struct Case {
        const char* component;
        const char* field;
        const char* path;  // the file written; the field names it (a mixer group adds "#Master")
    };
    const Case cases[] = {
        {"PlayableDirector", "asset", "timelines/deep.json"},
        {"AudioSource", "outputAudioMixerGroup", "mixers/deep.json"},
        {"MeshRenderer", "mesh", "meshes/deep.json"},
        {"MeshRenderer", "material", "materials/deep.json"},
        {"Camera", "targetTexture", "textures/deep.rendertexture"},
        {"ProgressionManager", "storyScript", "story/deep.json"},
        {"Animator", "controller", "animations/deep.controller.json"},
        {"BoxCollider2D", "sharedMaterial", "physics/deep.json"},
    };
    // With a limit of 256, the 257th bracket is the first one too deep, hence column 257 in the
    // message below.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const Case& c : cases) {
        TempContent content;
        content.Write(c.path, deep);
        std::string value = std::string(c.path) + (std::string(c.field) == "outputAudioMixerGroup" ? "#Master" : "");
        auto scene = content.Write("scenes/deep.json", std::string(R"({"objects": [{"name": "A", "components": [{"type": ")") +
                                                           c.component + R"(", "fields": {")" + c.field + R"(": ")" + value +
                                                           R"("}}]}]})");
        ToolRun run = RunTool(scene.string() + " --content " + content.Path().string());
        EXPECT_EQ(run.status, 1) << c.path << "\n" << run.out;
        // The position must be the one in the asset, named by its own path, not the place in the
        // scene that refers to it.
        EXPECT_THAT(run.out, HasSubstr(std::string(c.path) + "' is not valid JSON: line 1, column 257: values are nested more "
                                                             "than 256 levels deep"))
            << c.path;
    }
}

TEST(SceneDumpTool, ListsAnimationFilesOrTheirFaults) {
    TempContent content;
    // The last key is at 0.5 s, which gives the clip length listed below.
    content.Write("animations/wave.anim.json", R"({"loop": true, "curves": [{"component": "Transform", "property": "rotation.z",
        "keys": [[0, -5], [0.5, 5]]}]})");
    auto controller = content.Write("animations/inky.controller.json", R"({"parameters": [{"name": "Tap", "type": "trigger"}],
        "layers": [{"states": [{"name": "Idle", "clip": "animations/wave.anim.json",
                                "transitions": [{"to": "Hop", "conditions": [{"parameter": "Tap"}], "duration": 0.1}]},
                               {"name": "Hop", "transitions": [{"to": "Idle", "exitTime": 1}]}]}]})");
    ToolRun run = RunTool(controller.string() + " --content " + content.Path().string());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("animator controller animations/inky.controller.json\n  parameters:\n    Tap: trigger\n"));
    EXPECT_THAT(run.out, HasSubstr("    state 'Idle': clip animations/wave.anim.json (0.5 s, loops, 1 curve, 0 events)\n"
                                   "      -> 'Hop' when Tap, fade 0.1 s\n"));
    ToolRun clip = RunTool((content.Path() / "animations/wave.anim.json").string() + " --content " + content.Path().string());
    EXPECT_EQ(clip.status, 0) << clip.out;
    // The newline right after the last 5 checks that the final key is listed without "linear".
    EXPECT_THAT(clip.out, HasSubstr("  Transform.rotation.z: 0 s -5 linear, 0.5 s 5\n"));

    // Idle is the layer's single state, so it is the one name the message can offer.
    auto bad = content.Write("animations/bad.controller.json", R"({"layers": [{"states": [{"name": "Idle", "transitions": [{"to": "Gone", "exitTime": 1}]}]}]})");
    ToolRun faulty = RunTool(bad.string() + " --content " + content.Path().string());
    EXPECT_EQ(faulty.status, 1);
    EXPECT_THAT(faulty.out, HasSubstr("a transition to nowhere: no state 'Gone' in the layer (states: Idle)"));
}

}  // namespace

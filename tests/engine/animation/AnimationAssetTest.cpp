// Reading clip and controller files: what they load as, every fault they are refused for, and
// the curves' values between keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animation/AnimationDump.h"
#include "engine/animation/AnimatorController.h"
#include "engine/scene/Registry.h"
#include "tests/engine/animation/AnimationTestSupport.h"

using namespace Engine;
using AnimationTest::Puppet;
using ::testing::HasSubstr;

// The strings registered here are the names that the JSON in these tests uses for the component,
// its fields and its operations. Their order matters too: expected messages quote the lists as
// "glow, tint" and "Ping, Say", so reordering the entries breaks those cases.
INKSTORY_COMPONENT(Puppet, "Puppet") {
    type.Field("glow", &Puppet::glow)
        .Field("tint", &Puppet::tint)
        .Field("offset", &Puppet::offset)
        .Field("label", &Puppet::label)
        .Field("hits", &Puppet::hits)
        .Operation("Ping", &Puppet::Ping)
        .Operation("Say", &Puppet::Say);
}

namespace {

// Builds a clip from text under a fixed path, which the tests then look for in error messages and
// dumps. The text must be well-formed JSON, because Json::parse runs here before the clip reader
// sees anything; faults in the content end up in errors.
std::shared_ptr<AnimationClip> Clip(const std::string& text, std::vector<std::string>& errors) {
    return AnimationClip::FromJson(Json::parse(text), "animations/test.anim.json", errors);
}

// One clip holds a curve for each kind of target checked below: a transform property, a numeric
// field, a field that can only step, and the active flag of an object. Keys come as pairs and as
// objects, and one list of keys and the list of events are out of order on purpose of the checks
// that follow.
TEST(AnimationClipTest, ReadsCurvesOfEveryKindAndEventsInTimeOrder) {
    std::vector<std::string> errors;
    auto clip = Clip(R"({"loop": true, "curves": [
        {"path": "Body", "component": "Transform", "property": "position", "keys": [[0, [0, 1]], [2, [4, 5]]]},
        {"component": "Transform", "property": "rotation.z", "interpolation": "smooth", "keys": [[0, 0], [1, 90]]},
        {"component": "Puppet", "property": "tint.a", "keys": [{"time": 0, "value": 1, "interpolation": "outQuad"}, {"time": 1, "value": 0}]},
        {"component": "Puppet", "property": "tint", "keys": [[0, "#ff000080"]]},
        {"component": "Puppet", "property": "label", "keys": [[0.5, "late"], [0, "early"]]},
        {"path": "Spark", "component": "GameObject", "property": "active", "keys": [[0, false], [1.5, true]]}],
        "events": [{"time": 1, "component": "Puppet", "operation": "Say", "argument": "hi"},
                   {"time": 0.25, "component": "Puppet", "operation": "Ping"}]})",
                     errors);
    // Must stop the test on failure, since the lines below dereference the clip. The joined errors
    // then show why the text was refused.
    ASSERT_TRUE(clip) << JoinErrors(errors);
    EXPECT_FLOAT_EQ(clip->length, 2);  // no length given: the latest key or event
    EXPECT_TRUE(clip->loop);
    // Asserted before the curves are indexed; the indices below follow the order of the curves in
    // the text.
    ASSERT_EQ(clip->curves.size(), 6u);
    const AnimationCurve& position = clip->curves[0];
    EXPECT_EQ(position.target, AnimatedTarget::transformPosition);
    EXPECT_EQ(position.channels, 2);  // [x, y] keys leave z alone
    // The suffix picks a part of the value: z is channel 2, and the curve animates that one
    // channel only.
    EXPECT_EQ(clip->curves[1].firstChannel, 2);
    EXPECT_EQ(clip->curves[1].channels, 1);
    // tint.a is treated like any numeric field, with alpha as channel 3 after r, g and b.
    EXPECT_EQ(clip->curves[2].target, AnimatedTarget::floatField);
    EXPECT_EQ(clip->curves[2].firstChannel, 3);
    // The last two digits of the colour are its alpha: hex 80 is 128, which becomes 128 / 255,
    // about 0.502.
    EXPECT_FLOAT_EQ(clip->curves[3].keys[0].value[3], 128.0f / 255.0f);
    const AnimationCurve& label = clip->curves[4];
    EXPECT_EQ(label.target, AnimatedTarget::steppedField);
    EXPECT_EQ(std::any_cast<std::string>(label.keys[0].stepped), "early");  // keys sorted by time
    // A stepped value is not blended. At 0.7 s the key from 0.5 s is in force, so the result is
    // "late".
    EXPECT_EQ(std::any_cast<std::string>(label.KeyAt(0.7f).stepped), "late");
    EXPECT_EQ(clip->curves[5].target, AnimatedTarget::objectActive);
    ASSERT_EQ(clip->events.size(), 2u);
    // The file lists Say at 1 s before Ping at 0.25 s, so finding Ping first shows that events are
    // sorted by time.
    EXPECT_EQ(clip->events[0].operation, "Ping");
    // The argument is stored as a std::string inside a std::any; any_cast throws if another type,
    // such as const char*, was stored.
    EXPECT_EQ(std::any_cast<std::string>(clip->events[1].argument), "hi");

    // The dump is compared in fragments, so other lines may change freely. In the position line
    // the interpolation follows the first key and not the last, which has no next key to lead to.
    std::string dump = DumpClip(*clip);
    EXPECT_THAT(dump, HasSubstr("animation clip animations/test.anim.json: 2 s, loops, 6 curves, 2 events"));
    EXPECT_THAT(dump, HasSubstr("Body Transform.position: 0 s [0, 1] linear, 2 s [4, 5]"));
    EXPECT_THAT(dump, HasSubstr("event at 1 s: Puppet.Say(\"hi\")"));
}

// The five curves drive the same field but are evaluated one at a time, so they do not affect each
// other. The second argument of Evaluate is the channel, which is 0 throughout because glow is a
// single number.
TEST(AnimationClipTest, CurvesInterpolateBetweenKeysAndHoldBeyondThem) {
    std::vector<std::string> errors;
    auto clip = Clip(R"({"curves": [
        {"component": "Puppet", "property": "glow", "keys": [[1, 10], [3, 20]]},
        {"component": "Puppet", "property": "glow", "interpolation": "constant", "keys": [[0, 1], [1, 2]]},
        {"component": "Puppet", "property": "glow", "interpolation": "inQuad", "keys": [[0, 0], [1, 8]]},
        {"component": "Puppet", "property": "glow", "interpolation": "smooth", "keys": [[0, 0], [1, 1], [2, 0]]},
        {"component": "Puppet", "property": "glow", "interpolation": "smooth", "keys": [[0, 0], [1, 1], [2, 2]]}]})",
                     errors);
    ASSERT_TRUE(clip) << JoinErrors(errors);
    const auto& c = clip->curves;
    EXPECT_FLOAT_EQ(c[0].Evaluate(0, 0), 10);  // before the first key
    // Time 2 is half way from 1 to 3, so the value is 10 + 0.5 * (20 - 10) = 15.
    EXPECT_FLOAT_EQ(c[0].Evaluate(2, 0), 15);
    EXPECT_FLOAT_EQ(c[0].Evaluate(9, 0), 20);  // after the last
    // A constant curve holds its key right up to the next one and switches exactly at that key's
    // time, not after it.
    EXPECT_FLOAT_EQ(c[1].Evaluate(0.99f, 0), 1);
    EXPECT_FLOAT_EQ(c[1].Evaluate(1, 0), 2);
    EXPECT_FLOAT_EQ(c[2].Evaluate(0.5f, 0), 2);  // 8 * 0.5^2
    // Flat at the ends, so the peak is the middle key and the curve is symmetric around it.
    EXPECT_FLOAT_EQ(c[3].Evaluate(1, 0), 1);
    // Compared with each other and not with a number: equal distances on both sides of the peak
    // must give equal values.
    EXPECT_NEAR(c[3].Evaluate(0.5f, 0), c[3].Evaluate(1.5f, 0), 1e-6);
    // Between two flat keys the curve is 3t^2 - 2t^3. At t = 0.25 that is 0.1875 - 0.03125 =
    // 0.15625, where a linear curve would give 0.25.
    EXPECT_NEAR(c[3].Evaluate(0.25f, 0), 0.15625f, 1e-6);  // eases out of the flat first key
    // Through a middle key on a slope the curve keeps that slope: 1.625 half way to a flat end.
    EXPECT_NEAR(c[4].Evaluate(1.5f, 0), 1.625f, 1e-5);
}

// Each case pairs a faulty clip with a part of the message it must produce. The texts are all
// valid JSON, so the refusal comes from the clip reader and not from the parser.
TEST(AnimationClipTest, RefusesFaultyFilesNamingThePlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Misspelt names such as 'lenght' are the fault being tested and must stay misspelt. The
    // expected field list is left open after "tint", so Puppet can gain fields, but the operation
    // list is closed with a bracket, so a new operation changes that case. In the scale case the
    // first key sets the width to 2 numbers and the second breaks it with 3.
    const Case cases[] = {
        {R"([1, 2])", "a clip file must hold a JSON object"},
        {R"({"lenght": 1})", "unknown member 'lenght'"},
        {R"({"length": -1})", "'length' must be a number of seconds"},
        {R"({"curves": [{"component": "Puppet", "property": "glow"}]})", "'keys' must be a list of at least one key"},
        {R"({"curves": [{"component": "Nobody", "property": "glow", "keys": [[0, 1]]}]})", "unknown component type 'Nobody'"},
        {R"({"curves": [{"component": "Puppet", "property": "shine", "keys": [[0, 1]]}]})", "Puppet has no field 'shine' (its fields: glow, tint"},
        {R"({"curves": [{"component": "Puppet", "property": "tint.q", "keys": [[0, 1]]}]})", "'tint' has no part 'q' (parts: rgba)"},
        {R"({"curves": [{"component": "Puppet", "property": "glow.x", "keys": [[0, 1]]}]})", "it is a single number"},
        {R"({"curves": [{"component": "Transform", "property": "skew", "keys": [[0, 1]]}]})", "Transform has no animated property 'skew'"},
        {R"({"curves": [{"component": "GameObject", "property": "visible", "keys": [[0, true]]}]})", "GameObject has no animated property"},
        {R"({"curves": [{"component": "Transform", "property": "scale", "keys": [[0, [1, 1]], [1, [1, 1, 1]]]}]})", "'value' has 3 numbers but the curve animates 2"},
        {R"({"curves": [{"component": "Puppet", "property": "glow", "keys": [[0, "bright"]]}]})", "'value' must be a number or a list of numbers"},
        {R"({"curves": [{"component": "Puppet", "property": "glow", "keys": [[-1, 1]]}]})", "time must be a number of seconds, 0 or more"},
        {R"({"curves": [{"component": "Puppet", "property": "glow", "interpolation": "bouncy", "keys": [[0, 1]]}]})", "'interpolation' must be one of linear, constant, smooth"},
        {R"({"curves": [{"component": "Puppet", "property": "label", "keys": [[0, 7]]}]})", "expected a string, got 7"},
        {R"({"curves": [{"component": "GameObject", "property": "active", "keys": [[0, 1]]}]})", "must be true or false"},
        {R"({"events": [{"time": 0, "component": "Puppet", "operation": "Jump"}]})", "Puppet has no operation 'Jump' (its operations: Ping, Say)"},
        {R"({"events": [{"time": 0, "component": "Puppet", "operation": "Say"}]})", "the operation needs an 'argument' (string)"},
        {R"({"events": [{"time": 0, "component": "Puppet", "operation": "Ping", "argument": 1}]})", "the operation takes no 'argument'"},
        {R"({"events": [{"time": 0, "component": "Puppet", "operation": "Say", "argument": 3}]})", "'argument': expected a string"},
        {R"({"events": [{"component": "Puppet", "operation": "Ping"}]})", "'time' is missing"},
    };
    for (const auto& c : cases) {
        // A fresh list for each case, so a message left by an earlier one cannot satisfy this one.
        std::vector<std::string> errors;
        auto clip = Clip(c.text, errors);
        // EXPECT lets the remaining cases run after a failure, and the streamed text tells which
        // case it was.
        EXPECT_FALSE(clip) << c.text;
        EXPECT_THAT(JoinErrors(errors), HasSubstr(c.message)) << c.text;
        // Whatever the fault, the message must also name the file it was found in.
        EXPECT_THAT(JoinErrors(errors), HasSubstr("animations/test.anim.json: ")) << c.text;
    }
}

// Controllers can refer to clips by content path, so these tests first write the clip files with
// WriteText and then parse or load the controller.
class AnimatorControllerTest : public EngineTest::TempAssetsTest {
protected:
    // Like Clip above, it needs well-formed JSON and uses a fixed path. That path also appears in
    // the names given to clips written inline in the controller.
    std::shared_ptr<AnimatorController> Parse(const std::string& text, std::vector<std::string>& errors) {
        return AnimatorController::FromJson(Json::parse(text), "animations/test.controller.json", errors);
    }
};

TEST_F(AnimatorControllerTest, ReadsParametersLayersStatesAndTransitions) {
    // Must be written before Parse, which resolves the clip path while reading the states. The
    // file gives no length, so the last key makes it 1 s, as the dump below expects.
    WriteText("animations/idle.anim.json", R"({"loop": true, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0], [1, 1]]}]})");
    std::vector<std::string> errors;
    // React stands before Idle and names it as a destination, so a transition can point to a state
    // that is declared later. Naming Idle as the default also separates a real lookup from simply
    // taking the first state.
    auto controller = Parse(R"({"parameters": [{"name": "Tap", "type": "trigger"}, {"name": "Won", "type": "bool", "default": true},
            {"name": "Hits", "type": "int", "default": 2}, {"name": "Mood", "type": "float", "default": 0.5}],
        "layers": [{"name": "Base", "defaultState": "Idle", "states": [
            {"name": "React", "clip": {"length": 0.5, "curves": []}, "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.1}]},
            {"name": "Idle", "clip": "animations/idle.anim.json", "speed": 2, "transitions": [
                {"to": "React", "conditions": [{"parameter": "Tap"}]},
                {"to": "Win", "conditions": [{"parameter": "Hits", "mode": "greater", "threshold": 3}, {"parameter": "Won", "mode": "ifNot"}]}]},
            {"name": "Win"}],
            "anyState": [{"to": "Win", "conditions": [{"parameter": "Mood", "mode": "less", "threshold": 0}], "canTransitionToSelf": true}]}]})",
                            errors);
    ASSERT_TRUE(controller) << JoinErrors(errors);
    ASSERT_EQ(controller->parameters.size(), 4u);
    // Parameters keep the order of the file: Won is index 1 and Hits is index 2.
    EXPECT_TRUE(controller->parameters[1].defaultBool);
    EXPECT_EQ(controller->parameters[2].defaultInt, 2);
    const AnimatorLayer& layer = controller->layers[0];
    // State names are resolved to indices within the layer. Idle is the second state, hence 1.
    EXPECT_EQ(layer.defaultState, 1);
    EXPECT_EQ(layer.states[1].clip->path, "animations/idle.anim.json");
    EXPECT_FLOAT_EQ(layer.states[0].clip->length, 0.5f);  // an inline clip
    // A state without a clip is valid and holds a null pointer, so code that plays states has to
    // allow for it.
    EXPECT_FALSE(layer.states[2].clip);
    // Destinations are indices as well: React is 0 here, and Win is 2 in the any-state transition
    // below.
    EXPECT_EQ(layer.states[1].transitions[0].destination, 0);
    // This is the second condition of Idle's second transition; the file's word "ifNot" becomes
    // ifFalse.
    EXPECT_EQ(layer.states[1].transitions[1].conditions[1].mode, ConditionMode::ifFalse);
    EXPECT_TRUE(layer.states[0].transitions[0].hasExitTime);
    EXPECT_EQ(layer.anyState[0].destination, 2);

    // The dump turns the indices back into names. Indentation and line breaks are part of the
    // expected text, so changing the layout means changing these strings.
    std::string dump = DumpController(*controller);
    EXPECT_THAT(dump, HasSubstr("    Won: bool = true\n"));
    // The file sets no weight for the layer, so the 1 shown here is the default.
    EXPECT_THAT(dump, HasSubstr("  layer 'Base' (weight 1), default state 'Idle'\n"));
    // Covers the two ways conditions are written: a trigger or bool by its name, with "not" in
    // front for ifNot, and a number with its mode and threshold. Several conditions are joined by
    // "and".
    EXPECT_THAT(dump, HasSubstr("    state 'Idle': clip animations/idle.anim.json (1 s, loops, 1 curve, 0 events), speed 2\n"
                                "      -> 'React' when Tap\n"
                                "      -> 'Win' when Hits greater 3 and not Won\n"));
    // The 1 is the exit time and 0.1 s the duration of the transition, which has no conditions to
    // list.
    EXPECT_THAT(dump, HasSubstr("      -> 'Idle' at 1, fade 0.1 s\n"));
    EXPECT_THAT(dump, HasSubstr("    any state:\n      -> 'Win' when Mood less 0, may restart itself\n"));
}

TEST_F(AnimatorControllerTest, RefusesFaultyControllersNamingThePlace) {
    // Valid JSON with an unknown property, so the file opens and parses but is refused as a clip.
    // Two cases below refer to it, once as a state's clip and once as a blend child.
    WriteText("animations/bad.anim.json", R"({"curves": [{"component": "Puppet", "property": "nope", "keys": [[0, 1]]}]})");
    struct Case {
        const char* text;
        const char* message;
    };
    // The cases run from the layer list through transitions, parameters and clips to blend trees.
    // A fault in a clip file must carry that file's path, whereas a fault in an inline clip
    // carries the controller's path and the state's name. animations/none.anim.json is not written
    // by this test. Thresholds 1 then 0.5 are refused at child 1, the first that falls below the
    // one before it.
    const Case cases[] = {
        {R"({"layers": []})", "'layers' must be a list of at least one layer"},
        {R"({"layers": [{"states": [{"name": "A"}]}], "params": []})", "unknown member 'params'"},
        {R"({"layers": [{"defaultState": "Idel", "states": [{"name": "Idle"}, {"name": "Run"}]}]})",
         "layer 'Layer 0': the default state 'Idel' does not exist (states: Idle, Run)"},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]}]})",
         "state 'A' transition 0: a transition to nowhere: no state 'B' in the layer (states: A)"},
        {R"({"layers": [{"states": [{"name": "A"}], "anyState": [{"to": "Z", "conditions": [{"parameter": "Tap"}]}]}],
             "parameters": [{"name": "Tap", "type": "trigger"}]})", "any-state transition 0: a transition to nowhere"},
        {R"({"parameters": [{"name": "Tap", "type": "trigger"}], "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "Tapp"}]}]}]}]})",
         "no parameter named 'Tapp' (declared: Tap)"},
        {R"({"parameters": [{"name": "N", "type": "int"}], "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "N", "mode": "if"}]}]}]}]})",
         "the int parameter 'N' takes the mode greater, less, equals, notEqual, not if"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "F", "mode": "less"}]}]}]}]})",
         "'threshold' is missing"},
        {R"({"parameters": [{"name": "B", "type": "bool"}], "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "B", "threshold": 1}]}]}]}]})",
         "a bool condition has no 'threshold'"},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})", "a transition needs conditions or an 'exitTime'"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "a state of this name already exists"},
        {R"({"parameters": [{"name": "X", "type": "bool"}, {"name": "X", "type": "int"}], "layers": [{"states": [{"name": "A"}]}]})",
         "parameter 'X': a parameter of this name is already declared"},
        {R"({"parameters": [{"name": "X", "type": "string"}], "layers": [{"states": [{"name": "A"}]}]})", "'type' must be trigger, bool, int or float"},
        {R"({"parameters": [{"name": "T", "type": "trigger", "default": true}], "layers": [{"states": [{"name": "A"}]}]})", "a trigger has no 'default'"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "animations/none.anim.json"}]}]})", "animations/none.anim.json"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "animations/bad.anim.json"}]}]})", "animations/bad.anim.json: curve 0"},
        {R"({"layers": [{"states": [{"name": "A", "clip": {"curves": [{"component": "Puppet", "property": "x", "keys": [[0, 1]]}]}}]}]})",
         "animations/test.controller.json (state 'A'): curve 0"},
        {R"({"layers": [{"weight": 2, "states": [{"name": "A"}]}]})", "'weight' must lie between 0 and 1"},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "exitTime": 1, "offset": 3}]}]}]})", "'offset' is a normalised time"},
        {R"({"layers": [{"states": [{"name": "A"}], "anyState": [{"to": "A", "exitTime": 1}]}]})", "an any-state transition has no 'exitTime'"},
        {R"({"layers": [{"states": [{"name": "A", "blendTree": {"parameter": "Lean", "children": [{"clip": {"curves": []}, "threshold": 0}]}}]}]})",
         "state 'A': the blend tree follows 'Lean', which is not a declared parameter"},
        {R"({"parameters": [{"name": "N", "type": "int"}], "layers": [{"states": [{"name": "A", "blendTree": {"parameter": "N", "children": [{"clip": {"curves": []}, "threshold": 0}]}}]}]})",
         "the blend tree follows 'N', a int parameter; a blend follows a float"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "A", "blendTree": {"parameter": "F", "children": []}}]}]})",
         "the blend tree's 'children' must be a list of at least one clip"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "A", "blendTree": {"parameter": "F", "children": [
             {"clip": {"curves": []}, "threshold": 1}, {"clip": {"curves": []}, "threshold": 0.5}]}}]}]})",
         "state 'A' blend child 1: thresholds must not decrease"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "A", "blendTree": {"parameter": "F", "children": [{"clip": {"curves": []}}]}}]}]})",
         "blend child 0: 'threshold' is missing"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "A", "blendTree": {"parameter": "F", "children": [{"threshold": 0}]}}]}]})",
         "blend child 0: 'clip' is missing"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "A", "blendTree": {"parameter": "F", "children": [
             {"clip": {"length": 1, "curves": [], "events": [{"time": 0.5, "component": "Puppet", "operation": "Ping"}]}, "threshold": 0}]}}]}]})",
         "a blended clip calls no events"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "A", "clip": {"curves": []},
             "blendTree": {"parameter": "F", "children": [{"clip": {"curves": []}, "threshold": 0}]}}]}]})",
         "a state plays a 'clip' or a 'blendTree', not both"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "A", "blendTree": {"parameter": "F", "children": [
             {"clip": "animations/bad.anim.json", "threshold": 0}]}}]}]})", "animations/bad.anim.json: curve 0"},
    };
    for (const auto& c : cases) {
        // Starts empty for each case, so the message found must come from this controller.
        std::vector<std::string> errors;
        auto controller = Parse(c.text, errors);
        EXPECT_FALSE(controller) << c.text;
        // Only the fragment is compared here, because the file to be named differs: the controller
        // itself in some cases, a clip it refers to in others.
        EXPECT_THAT(JoinErrors(errors), HasSubstr(c.message)) << c.text;
    }
}

// Follows a blend tree from text to dump, with one child clip from a file and two inline.
TEST_F(AnimatorControllerTest, ReadsBlendTreesInTheirOrderWithTheirThresholds) {
    WriteText("animations/left.anim.json", R"({"length": 0.6, "loop": true, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, -1]]}]})");
    std::vector<std::string> errors;
    // The last two children share the threshold 0.5, which is accepted because thresholds may
    // repeat but not decrease. The third clip has no curves and is still a valid child.
    auto controller = Parse(R"({"parameters": [{"name": "Tap", "type": "trigger"}, {"name": "Lean", "type": "float", "default": 0.5}],
        "layers": [{"states": [
            {"name": "Skate", "blendTree": {"parameter": "Lean", "children": [
                {"clip": "animations/left.anim.json", "threshold": 0},
                {"clip": {"length": 0.9, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0]]}]}, "threshold": 0.5},
                {"clip": {"curves": []}, "threshold": 0.5}]},
             "transitions": [{"to": "Hop", "conditions": [{"parameter": "Tap"}]}]},
            {"name": "Hop"}]}]})",
                            errors);
    ASSERT_TRUE(controller) << JoinErrors(errors);
    const AnimatorState& skate = controller->layers[0].states[0];
    // Asserted because the checks below read the blend data, which means something only for a
    // blend state.
    ASSERT_TRUE(skate.IsBlend());
    // Hop has neither a clip nor a blend tree, and must not be taken for a blend.
    EXPECT_FALSE(controller->layers[0].states[1].IsBlend());
    // The clips of a blend state belong to its children, so the state's own clip stays null. Code
    // that reads clip directly has to check IsBlend first.
    EXPECT_FALSE(skate.clip);
    // The parameter is kept as an index: Tap is 0 and Lean is 1.
    EXPECT_EQ(skate.blend.parameter, 1);
    ASSERT_EQ(skate.blend.children.size(), 3u);
    EXPECT_EQ(skate.blend.children[0].clip->path, "animations/left.anim.json");
    EXPECT_FLOAT_EQ(skate.blend.children[1].threshold, 0.5f);
    // The length comes from the file's "length"; the single key at 0 s would not give 0.9.
    EXPECT_FLOAT_EQ(skate.blend.children[1].clip->length, 0.9f);
    EXPECT_EQ(skate.transitions[0].destination, 1);

    std::string dump = DumpController(*controller);
    // An inline clip has no file of its own, so it is shown under the controller's path with the
    // state and the child's index. The first child is marked "loops" and the second is not, as
    // only the first one sets it.
    EXPECT_THAT(dump, HasSubstr("    state 'Skate': blend by Lean\n"
                                "      at 0: clip animations/left.anim.json (0.6 s, loops, 1 curve, 0 events)\n"
                                "      at 0.5: clip animations/test.controller.json (state 'Skate' blend child 1) (0.9 s, 1 curve, 0 events)\n"
                                "      | Puppet.glow"));
    EXPECT_THAT(dump, HasSubstr("      -> 'Hop' when Tap\n"));
}

// Weights by thresholds alone: the clips play no part in them.
TEST(BlendTreeTest, WeightsShareThePoseBetweenNeighbouringThresholds) {
    // name is printed on failure, and weights holds one expected entry per threshold in the same
    // order.
    struct Case {
        const char* name;
        std::vector<float> thresholds;
        float value;
        std::vector<float> weights;
    };
    // Between two neighbours the weight moves in proportion to the distance: 0.125 between 0 and
    // 0.5 is a quarter of the way, giving 0.75 and 0.25, and 0 between -1 and 3 gives the same
    // split. Outside the range the nearest end takes everything. With equal thresholds the earlier
    // clip is approached from below, so 0.49 gives it 0.49 / 0.5 = 0.98, and at the threshold
    // itself the later clip takes over at once.
    const Case cases[] = {
        {"below the first threshold", {0, 0.5f, 1}, -2, {1, 0, 0}},
        {"at the first threshold", {0, 0.5f, 1}, 0, {1, 0, 0}},
        {"a quarter of the way", {0, 0.5f, 1}, 0.125f, {0.75f, 0.25f, 0}},
        {"at a middle threshold", {0, 0.5f, 1}, 0.5f, {0, 1, 0}},
        {"between the upper pair", {0, 0.5f, 1}, 0.9f, {0, 0.2f, 0.8f}},
        {"at the last threshold", {0, 0.5f, 1}, 1, {0, 0, 1}},
        {"above the last threshold", {0, 0.5f, 1}, 7, {0, 0, 1}},
        {"uneven spacing", {-1, 3}, 0, {0.75f, 0.25f}},
        {"one clip, below", {0.3f}, -5, {1}},
        {"one clip, above", {0.3f}, 5, {1}},
        {"just below equal thresholds", {0, 0.5f, 0.5f, 1}, 0.49f, {0.02f, 0.98f, 0, 0}},
        {"at equal thresholds the later clip", {0, 0.5f, 0.5f, 1}, 0.5f, {0, 0, 1, 0}},
        {"above equal thresholds", {0, 0.5f, 0.5f, 1}, 0.75f, {0, 0, 0.5f, 0.5f}},
        {"every threshold equal, below", {0.5f, 0.5f}, 0.2f, {1, 0}},
        {"every threshold equal, at", {0.5f, 0.5f}, 0.5f, {0, 1}},
        {"equal first thresholds, at", {0, 0, 1}, 0, {0, 1, 0}},
        {"equal last thresholds, between", {0, 1, 1}, 0.5f, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        BlendTree1D tree;
        // The children have null clips, so Weights must work without touching them.
        for (float t : c.thresholds) tree.children.push_back({nullptr, t});
        std::vector<float> weights = tree.Weights(c.value);
        // Stops before the loop below, which uses one index for both lists.
        ASSERT_EQ(weights.size(), c.weights.size()) << c.name;
        float sum = 0;
        for (size_t i = 0; i < weights.size(); ++i) {
            EXPECT_NEAR(weights[i], c.weights[i], 1e-5f) << c.name << ", clip " << i;
            sum += weights[i];
        }
        // The sum is checked apart from the single weights and with a tighter tolerance, because
        // small errors that pass one by one could still add up.
        EXPECT_NEAR(sum, 1.0f, 1e-6f) << c.name;
    }
}

// Load differs from Parse above: it opens the file itself and reports through one string, so
// several faults have to share that string.
TEST_F(AnimatorControllerTest, LoadsByContentPathAndReportsEveryFaultOfAFile) {
    std::string error;
    EXPECT_FALSE(AnimatorController::Load("animations/missing.controller.json", error));
    EXPECT_THAT(error, HasSubstr("animations/missing.controller.json"));
    // Holds two independent faults, an unknown default state and a transition to a state that does
    // not exist. Both must be reported, so reading has to go on after the first one.
    WriteText("animations/two.controller.json", R"({"layers": [{"defaultState": "X", "states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]}]})");
    // Emptied before each further Load, so that text from the previous file cannot satisfy the
    // next checks.
    error.clear();
    EXPECT_FALSE(AnimatorController::Load("animations/two.controller.json", error));
    EXPECT_THAT(error, HasSubstr("a transition to nowhere"));
    EXPECT_THAT(error, HasSubstr("the default state 'X' does not exist"));
    // The JSON breaks off in the middle. Here parsing happens inside Load, which must turn the
    // failure into a null result and a message; an exception getting out would fail the test.
    WriteText("animations/cut.controller.json", "{\"layers\": [");
    error.clear();
    EXPECT_FALSE(AnimatorController::Load("animations/cut.controller.json", error));
    // Only asks for some message, which leaves the wording of a syntax error open.
    EXPECT_FALSE(error.empty());
}

}  // namespace

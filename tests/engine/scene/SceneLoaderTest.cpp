// Scene files: objects, references, action lists, templates, wake order and bad files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/scene/JsonReader.h"
#include "tests/engine/scene/SceneFixture.h"

using namespace Engine;
using namespace SceneTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using LoaderTest = SceneFixture;

TEST_F(LoaderTest, ObjectsKeepNameStateTransformAndHierarchy) {
    // Covers short forms as well as full ones: Arm's position leaves out z, which reads as 0,
    // Second carries a "comment" key the loader must accept, and the last entry is empty and still
    // makes an object.
    auto result = Load(R"({"format": 1, "objects": [
        {"name": "Root", "layer": 5, "tag": "Player", "active": true,
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "children": [
            {"name": "Arm", "active": false, "transform": {"position": [0.5, 0]}},
            {"name": "Leg"}
         ]},
        {"name": "Second", "comment": "authors may leave notes"},
        {}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    ASSERT_EQ(result.roots.size(), 3u);
    GameObject* root = Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(root->transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(root->transform().localScale(), Vec3(2, 2, 2));
    ASSERT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->children()[0]->name, "Arm");
    EXPECT_EQ(root->children()[1]->name, "Leg");
    GameObject* arm = Find("Root/Arm");
    // Arm is switched off by its own flag. Root and the sibling Leg stay active, so the flag must
    // not spread upward or sideways.
    EXPECT_FALSE(arm->activeSelf());
    EXPECT_FALSE(arm->activeInHierarchy());
    EXPECT_EQ(arm->transform().localPosition(), Vec3(0.5f, 0, 0));
    EXPECT_TRUE(Find("Root/Leg")->activeInHierarchy());
    EXPECT_EQ(result.roots[2]->name, "GameObject");  // an entry without a name
}

TEST_F(LoaderTest, ComponentsGetTheirFieldsAndEnabledFlag) {
    // Probe gets two of its fields, Marker is disabled, and Square takes a size it does not
    // declare itself, so one load covers given values, defaults and inheritance.
    auto result = Load(R"({"objects": [{"name": "A", "components": [
        {"type": "Probe", "fields": {"count": 4, "label": "hello"}},
        {"type": "Marker", "enabled": false, "fields": {"value": 9}},
        {"type": "Square", "fields": {"size": 3}}
    ]}]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    auto* probe = Get<Probe>("A");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 4);
    EXPECT_EQ(probe->label, "hello");
    EXPECT_EQ(probe->speed, 1.5f) << "fields the file does not give keep their defaults";
    auto* marker = Get<Marker>("A");
    EXPECT_EQ(marker->value, 9);
    EXPECT_FALSE(marker->enabled());
    EXPECT_TRUE(marker->isAwake()) << "a disabled component still wakes with its object";
    EXPECT_FALSE(marker->isActiveAndEnabled());
    auto* square = Get<Square>("A");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->Area(), 9.0f) << "a field inherited from a registered base";
}

// A repeated key keeps its last value, in the place of its first, whatever reads the file:
// in few keys and in many (which the reader checks the slow way), at every level.
TEST_F(LoaderTest, ARepeatedKeyKeepsItsLastValue) {
    // The outer "objects" key is repeated too, so the objects checked below come from the second
    // list. That list spells out the last values of the first: count 7 after 1, label "b" after
    // "a", numbers [2, 3] after [1].
    auto result = Load(R"({"objects": [
        {"name": "First", "layer": 2, "name": "Few", "layer": 3,
         "transform": {"position": [1, 1, 1], "position": [4, 5, 6]},
         "components": [{"type": "Probe", "fields": {"count": 1, "count": 2}}]},
        {"name": "Many", "components": [{"type": "Probe", "fields": {
            "flag": true, "count": 1, "small": 2, "big": 3, "speed": 4, "precise": 5, "label": "a",
            "mood": "angry", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "count": 7, "label": "b",
            "numbers": [1], "numbers": [2, 3]}}]}
    ], "objects": [
        {"name": "Few", "layer": 3, "components": [{"type": "Probe", "fields": {"count": 2}}],
         "transform": {"position": [4, 5, 6]}},
        {"name": "Many", "components": [{"type": "Probe", "fields": {"count": 7, "label": "b", "numbers": [2, 3]}}]}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    ASSERT_EQ(result.roots.size(), 2u) << "the last \"objects\" list is the one loaded";
    GameObject* few = Find("Few");
    ASSERT_NE(few, nullptr);
    EXPECT_EQ(few->layer(), 3);
    EXPECT_EQ(few->transform().localPosition(), Vec3(4, 5, 6));
    EXPECT_EQ(Get<Probe>("Few")->count, 2);
    auto* many = Get<Probe>("Many");
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->count, 7);
    EXPECT_EQ(many->label, "b");
    EXPECT_EQ(many->numbers, (std::vector<int>{2, 3}));
}

// Text the fast reader refuses but JSON allows (a whole number past 64 bits reads as a float)
// loads the same way through the positioned reader.
TEST_F(LoaderTest, NumbersPastSixtyFourBitsReadAsFloats) {
    const std::string text = R"({"objects": [{"name": "A", "components": [
        {"type": "Probe", "fields": {"speed": 123456789012345678901234567890, "count": 3}}]}]})";
    // The test depends on this refusal: if the fast reader built the value, the load below would
    // say nothing about the other reader.
    ASSERT_FALSE(detail::ReadJsonFast(text, MAX_JSON_DEPTH)) << "the fast reader takes this now: pick another text";
    auto result = Load(text);
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    auto* probe = Get<Probe>("A");
    ASSERT_NE(probe, nullptr);
    // The number has 30 digits, about 1.23e29, where 64 bits end near 1.8e19. A float holds some
    // seven of those digits, so the comparison allows for rounding.
    EXPECT_FLOAT_EQ(probe->speed, 1.2345679e29f);
    EXPECT_EQ(probe->count, 3);
}

// ---- references -----------------------------------------------------------------------------

TEST_F(LoaderTest, ReferencesResolveToObjectsAndComponents) {
    // "user" comes first and points forward at objects defined later.
    auto result = Load(R"({"objects": [
        {"name": "User", "components": [
            {"type": "Probe", "fields": {
                "object": {"ref": "b"},
                "other": {"ref": "p2"},
                "objects": [{"ref": "b"}, null, {"ref": "c-child"}]}},
            {"type": "Marker", "fields": {"peer": {"ref": "b", "component": "Marker"}}}
        ]},
        {"id": "b", "name": "B", "components": [{"type": "Marker"}]},
        {"name": "C", "components": [{"type": "Probe", "id": "p2"}],
         "children": [{"id": "c-child", "name": "Child"}]}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    auto* user = Get<Probe>("User");
    // The ids come in two kinds: "b" and "c-child" stand on objects, "p2" on a component, so other
    // gets C's Probe without a search through C.
    EXPECT_EQ(user->object.Get(), Find("B"));
    EXPECT_EQ(user->other.Get(), Get<Probe>("C"));
    ASSERT_EQ(user->objects.size(), 3u);
    EXPECT_EQ(user->objects[0].Get(), Find("B"));
    // A null in the list keeps its place as an empty reference; dropping it would move Child from
    // index 2 to 1.
    EXPECT_EQ(user->objects[1].Get(), nullptr);
    EXPECT_EQ(user->objects[2].Get(), Find("C/Child"));
    EXPECT_EQ(Get<Marker>("User")->peer.Get(), Get<Marker>("B"));
}

TEST_F(LoaderTest, ReferenceToAnObjectPicksItsComponentOfTheFieldsType) {
    // C's first component is a Marker, so taking the first one would be wrong for a field that
    // holds a Probe. The count of 7 shows that the second one was picked.
    auto result = Load(R"({"objects": [
        {"name": "User", "components": [{"type": "Probe", "fields": {"other": {"ref": "c"}}}]},
        {"id": "c", "name": "C", "components": [{"type": "Marker"}, {"type": "Probe", "fields": {"count": 7}}]}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    ASSERT_NE(Get<Probe>("User")->other.Get(), nullptr);
    EXPECT_EQ(Get<Probe>("User")->other->count, 7);
}

// One faulty reference and a part of the message it must cause. The name becomes the end of the
// test's name, so it must be unique in the list and hold letters, digits or underscores only.
struct BadReference {
    const char* name;
    const char* fields;  // the fields of a Marker on "User"
    const char* message;
    // GoogleTest finds this friend through the argument's type and prints the case by name, where
    // it would otherwise dump the struct's bytes.
    friend void PrintTo(const BadReference& c, std::ostream* os) { *os << c.name; }
};

class BadReferenceTest : public SceneFixture, public ::testing::WithParamInterface<BadReference> {};

TEST_P(BadReferenceTest, IsAnErrorNamingThePlace) {
    // The fields text goes in as raw JSON, so it must be a complete object. The two other objects
    // set the traps: Twins has two Markers to choose between, and Plain has a Probe but no Marker.
    std::string text = std::string(R"({"objects": [
        {"name": "User", "components": [{"type": "Marker", "id": "m", "fields": )") + GetParam().fields + R"(}]},
        {"id": "twins", "name": "Twins", "components": [{"type": "Marker"}, {"type": "Marker"}]},
        {"id": "plain", "name": "Plain", "components": [{"type": "Probe", "id": "probe"}]}
    ]})";
    auto result = Load(text);
    ASSERT_EQ(result.errors.size(), 1u) << Joined(result.errors);
    const std::string& e = result.errors[0];
    // The place is spelled out from file to field, with the component's id, since an object may
    // hold several Markers.
    EXPECT_THAT(e, HasSubstr("scenes/test.json: object 'User', component Marker (id 'm'), field 'peer'"));
    EXPECT_THAT(e, HasSubstr(GetParam().message));
    // Twins and Plain have no fault of their own, yet they must not appear either.
    EXPECT_TRUE(result.roots.empty());
    EXPECT_EQ(world.ActiveScene()->rootCount(), 0u) << "a faulty file loads nothing";
    EXPECT_TRUE(log.Contains(LogLevel::error, GetParam().message)) << log.Dump();
}

// Four cases form two pairs that differ by the "component" key. Without it the field's type,
// Marker, makes the choice; with it the named type does. So "twins" is ambiguous both ways, and
// "probe", an id on a component, is of the wrong type both ways. The rest name something that is
// not there or break the form of a reference.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadReferenceTest,
    ::testing::Values(
        BadReference{"dangling", R"({"peer": {"ref": "nobody"}})", "no object or component with the id 'nobody'"},
        BadReference{"ambiguousByFieldType", R"({"peer": {"ref": "twins"}})", "'Twins' has 2 components of type Marker"},
        BadReference{"ambiguousByName", R"({"peer": {"ref": "twins", "component": "Marker"}})",
                     "has 2 components of type Marker; give the one you mean an \"id\""},
        BadReference{"missingComponent", R"({"peer": {"ref": "plain"}})", "'Plain' has no Marker"},
        BadReference{"wrongComponent", R"({"peer": {"ref": "probe"}})", "the referenced component is a Probe, not a Marker"},
        BadReference{"idOfOtherType", R"({"peer": {"ref": "probe", "component": "Marker"}})",
                     "the id 'probe' names a Probe, not a Marker"},
        BadReference{"unknownComponentType", R"({"peer": {"ref": "plain", "component": "Nope"}})",
                     "unknown component type 'Nope' in a reference"},
        BadReference{"notAReference", R"({"peer": "plain"})", "a reference is {\"ref\": \"<id>\"}"},
        BadReference{"unknownKey", R"({"peer": {"ref": "plain", "komponent": "Marker"}})", "unknown key 'komponent'"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- action lists ---------------------------------------------------------------------------

TEST_F(LoaderTest, ActionListsCallRegisteredOperationsWithAndWithoutArguments) {
    // onFire passes no value and onCount passes an int. A target may be a component's id ("t"), an
    // object's id with the type named beside it ("target" with Probe), or an object alone
    // ("lamp"), whose SetActive belongs to the object itself.
    auto result = Load(R"({"objects": [
        {"name": "Button", "components": [{"type": "Probe", "fields": {
            "onFire": [
                {"target": {"ref": "t"}, "operation": "Ping"},
                {"target": {"ref": "target"}, "component": "Probe", "operation": "Add", "argument": 3},
                {"target": {"ref": "t"}, "operation": "Rename", "argument": "fixed"},
                {"target": {"ref": "lamp"}, "operation": "SetActive", "argument": false}
            ],
            "onCount": [
                {"target": {"ref": "t"}, "operation": "Add"},
                {"target": {"ref": "t"}, "operation": "Add", "argument": 100},
                {"target": {"ref": "t"}, "operation": "Ping"}
            ]}}]},
        {"id": "target", "name": "Target", "components": [{"type": "Probe", "id": "t"}]},
        {"id": "lamp", "name": "Lamp"}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    auto* button = Get<Probe>("Button");
    auto* target = Get<Probe>("Target");
    button->onFire.Invoke();
    EXPECT_THAT(target->calls, ElementsAre("Ping", "Add 3", "Rename fixed"));
    EXPECT_FALSE(Find("Lamp")->activeSelf());
    target->calls.clear();
    button->onCount.Invoke(4);
    // The invoke's value reaches an entry without a fixed argument; a fixed one wins.
    EXPECT_THAT(target->calls, ElementsAre("Add 4", "Add 100", "Ping"));
    // Starting from 0, Add ran with 3 from onFire, then with 4 and 100 from onCount, which makes
    // 107.
    EXPECT_EQ(target->count, 3 + 4 + 100);
}

TEST_F(LoaderTest, ActionEntriesWhoseTargetIsDestroyedAreSkipped) {
    // A stands first in the list, so once it is gone B's Ping also shows that the list goes on
    // after a dead entry.
    auto result = Load(R"({"objects": [
        {"name": "Button", "components": [{"type": "Probe", "fields": {
            "onFire": [{"target": {"ref": "a"}, "operation": "Ping"}, {"target": {"ref": "b"}, "operation": "Ping"}]}}]},
        {"name": "A", "components": [{"type": "Probe", "id": "a"}]},
        {"name": "B", "components": [{"type": "Probe", "id": "b"}]}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    // Done after the load has checked the targets, as a missing one at load time would be an
    // error.
    world.DestroyImmediate(Find("A"));
    Get<Probe>("Button")->onFire.Invoke();
    EXPECT_THAT(Get<Probe>("B")->calls, ElementsAre("Ping"));
}

// One faulty entry, the list it is put in and a part of the message it must cause. The list
// matters, because a value passed by the list can stand in for a missing argument.
struct BadAction {
    const char* name;
    const char* list;  // "onFire" passes no value, "onCount" passes an int
    const char* entry;
    const char* message;
    friend void PrintTo(const BadAction& c, std::ostream* os) { *os << c.name; }
};

class BadActionTest : public SceneFixture, public ::testing::WithParamInterface<BadAction> {};

TEST_P(BadActionTest, IsReportedWhenTheSceneLoads) {
    // Button is its own target: "t" is its Probe and "button" is the object, so no second object
    // is needed. The entry is pasted in as raw JSON and is the list's single element, which makes
    // its index 0.
    std::string text = std::string(R"({"objects": [{"id": "button", "name": "Button", "components": [
        {"type": "Probe", "id": "t", "fields": {")") + GetParam().list + R"(": [)" + GetParam().entry + R"(]}}]}]})";
    auto result = Load(text);
    ASSERT_EQ(result.errors.size(), 1u) << Joined(result.errors);
    // The quote is left open after [0] because some faults lie deeper, such as
    // 'onFire[0].argument'.
    EXPECT_THAT(result.errors[0], HasSubstr(std::string("field '") + GetParam().list + "[0]"));
    EXPECT_THAT(result.errors[0], HasSubstr(GetParam().message));
}

// Add without an argument is a fault in onFire, but in onCount it takes the int that is passed.
// That is why danglingTarget uses onCount: its Add is in order there, and the lost target is left
// as the one fault. setActiveWithoutValue starts from a component's id and names GameObject to
// reach the object that holds it, while objectWithoutComponent targets the object and asks for an
// operation of its Probe.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadActionTest,
    ::testing::Values(
        BadAction{"unknownOperation", "onFire", R"({"target": {"ref": "t"}, "operation": "Jump"})",
                  "Probe has no operation 'Jump' (it has Ping, Add, Rename, Fire)"},
        BadAction{"argumentNotTaken", "onFire", R"({"target": {"ref": "t"}, "operation": "Ping", "argument": 1})",
                  "Probe.Ping takes no argument"},
        BadAction{"argumentOfWrongKind", "onFire", R"({"target": {"ref": "t"}, "operation": "Add", "argument": "three"})",
                  "field 'onFire[0].argument': expected an integer, got \"three\""},
        BadAction{"argumentMissing", "onFire", R"({"target": {"ref": "t"}, "operation": "Add"})",
                  "Probe.Add needs an \"argument\" (integer); this action list passes none"},
        BadAction{"unknownType", "onFire", R"({"target": {"ref": "t"}, "component": "Nope", "operation": "Ping"})",
                  "unknown component type 'Nope'"},
        BadAction{"setActiveWithoutValue", "onFire", R"({"target": {"ref": "t"}, "component": "GameObject", "operation": "SetActive"})",
                  "GameObject.SetActive needs an \"argument\""},
        BadAction{"danglingTarget", "onCount", R"({"target": {"ref": "gone"}, "operation": "Add"})",
                  "no object or component with the id 'gone'"},
        BadAction{"notAnAction", "onCount", R"("Add")", "expected {\"target\": {\"ref\": ...}, \"operation\": \"...\"}"},
        BadAction{"objectWithoutComponent", "onFire", R"({"target": {"ref": "button"}, "operation": "Ping"})",
                  "a GameObject has no operation 'Ping' (it has SetActive); for an operation of one of its components, name the type"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- wake order -----------------------------------------------------------------------------

TEST_F(LoaderTest, EveryFieldAndReferenceIsSetBeforeTheFirstAwake) {
    // A's peer is B, which comes later in the file: when A wakes, B's value must already be set.
    auto result = Load(R"({"objects": [
        {"name": "A", "components": [{"type": "Waker", "fields": {"value": 1, "peer": {"ref": "b"}}}]},
        {"id": "b", "name": "B", "components": [{"type": "Waker", "fields": {"value": 2, "peer": {"ref": "a"}}}],
         "children": [{"name": "C", "components": [{"type": "Waker", "fields": {"value": 3, "peer": {"ref": "b"}}}]}]},
        {"id": "a", "name": "Hidden", "active": false, "components": [{"type": "Waker", "fields": {"value": 4}}]}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    // Objects wake in file order with a child after its parent, and OnEnable follows each Awake at
    // once. A reads 2 from B before B has woken, so the fields must be in place first. B reads 4
    // from Hidden, whose fields are set although it stays asleep.
    EXPECT_THAT(Journal(), ElementsAre("A.Awake value=1 peer=2", "A.OnEnable", "B.Awake value=2 peer=4", "B.OnEnable",
                                       "C.Awake value=3 peer=2", "C.OnEnable"))
        << "inactive objects do not wake";
    // Start waits for the first step of the world, so it is checked apart from waking.
    world.Step();
    // Skips the six entries above, Awake and OnEnable for three objects. Hidden gets no Start
    // either.
    EXPECT_THAT(std::vector<std::string>(Journal().begin() + 6, Journal().end()), ElementsAre("A.Start", "B.Start", "C.Start"));
}

TEST_F(LoaderTest, InsideAnOuterConstructionScopeObjectsWakeWhenItEnds) {
    {
        // With this scope open around it, the load can finish and report success while its objects
        // are still asleep.
        ConstructionScope outer(world);
        auto result = Load(R"({"objects": [{"name": "A", "components": [{"type": "Waker"}]}]})");
        ASSERT_TRUE(result.ok()) << Joined(result.errors);
        EXPECT_TRUE(Journal().empty());
    }
    // The closing brace above ended the outer scope, and that let A wake. Its fields were not
    // given, hence value 0 and no peer.
    EXPECT_THAT(Journal(), ElementsAre("A.Awake value=0 peer=none", "A.OnEnable"));
}

// ---- bad files ------------------------------------------------------------------------------

struct BadFile {
    const char* name;
    std::string text;
    std::vector<const char*> messages;  // all in the first error
    friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }
};

class BadFileTest : public SceneFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, IsAClearErrorAndLoadsNothing) {
    // Written for every case, though few use them. good is free of faults, broken names an unknown
    // type, and a and b place each other, so neither can be completed.
    content.Write("templates/good.json", R"({"name": "Good", "components": [{"type": "Waker"}]})");
    content.Write("templates/broken.json", R"({"name": "Broken", "components": [{"type": "Nope"}]})");
    content.Write("templates/a.json", R"({"name": "A", "children": [{"template": "templates/b.json"}]})");
    content.Write("templates/b.json", R"({"name": "B", "children": [{"template": "templates/a.json"}]})");
    auto result = Load(GetParam().text);
    ASSERT_FALSE(result.errors.empty());
    for (const char* m : GetParam().messages) EXPECT_THAT(result.errors[0], HasSubstr(m)) << Joined(result.errors);
    EXPECT_TRUE(result.roots.empty());
    EXPECT_EQ(world.ActiveScene()->rootCount(), 0u);
    EXPECT_TRUE(Journal().empty()) << "nothing wakes when a file is faulty";
    EXPECT_EQ(log.Count(LogLevel::error), result.errors.size());
}

// In malformedJson the column is that of the brace after the comma: two spaces, then {"name": "A",
// up to column 15, so } stands at 16. Layer 32 is the first value past the range. A fault inside a
// template is reported under the template's own path, as in brokenTemplate, and templateCycle
// prints the chain back to the file it started from. unknownOverride needs good.json, which has no
// ids, so the key is the fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(
        BadFile{"malformedJson", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
                {"scenes/test.json: line 2, column 16: the file is not valid JSON"}},
        BadFile{"truncatedJson", "{\"objects\": [", {"scenes/test.json: line 1, column", "not valid JSON"}},
        BadFile{"tooDeep", std::string(300, '[') + std::string(300, ']'), {"nested more than 256 levels"}},
        BadFile{"notAnObject", "[1, 2]", {"scenes/test.json: a scene file holds one JSON object"}},
        BadFile{"noObjects", "{\"object\": []}", {"unknown key 'object' at the top of the scene"}},
        BadFile{"unknownType", R"({"objects": [{"name": "A", "components": [{"type": "Mover"}]}]})",
                {"scenes/test.json: object 'A': unknown component type 'Mover'"}},
        BadFile{"abstractType", R"({"objects": [{"name": "A", "components": [{"type": "Shape"}]}]})",
                {"component Shape: this type cannot be created"}},
        BadFile{"transformAsComponent", R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
                {"every object has its Transform"}},
        BadFile{"unknownField", R"({"objects": [{"name": "A", "components": [{"type": "Marker", "fields": {"valu": 1}}]}]})",
                {"object 'A': component Marker: Marker has no field 'valu' (its fields: value, peer)"}},
        BadFile{"unknownObjectKey", R"({"objects": [{"name": "A", "postion": [1, 2]}]})", {"object 'A': unknown key 'postion'"}},
        BadFile{"wrongKind", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Marker", "fields": {"value": "five"}}]}]}]})",
                {"scenes/test.json: object 'A/B', component Marker, field 'value': expected an integer, got \"five\""}},
        BadFile{"wrongKindInTransform", R"({"objects": [{"name": "A", "transform": {"position": "here"}}]})",
                {"object 'A': transform position: expected [x, y, z]"}},
        BadFile{"layerOutOfRange", R"({"objects": [{"name": "A", "layer": 32}]})", {"\"layer\" must be a whole number from 0 to 31"}},
        BadFile{"dangling", R"({"objects": [{"name": "A", "components": [{"type": "Marker", "fields": {"peer": {"ref": "x"}}}]}]})",
                {"field 'peer': there is no object or component with the id 'x'"}},
        BadFile{"duplicateId", R"({"objects": [{"id": "a", "name": "A"}, {"id": "a", "name": "B"}]})",
                {"object 'B': the id 'a' is used twice in this file (first by object 'A')"}},
        BadFile{"missingTemplate", R"({"objects": [{"template": "templates/none.json"}]})",
                {"templates/none.json: the template file does not exist"}},
        BadFile{"brokenTemplate", R"({"objects": [{"template": "templates/broken.json"}]})",
                {"templates/broken.json: object 'Broken': unknown component type 'Nope'"}},
        BadFile{"templateCycle", R"({"objects": [{"template": "templates/a.json"}]})",
                {"the template 'templates/a.json' instances itself (templates/a.json -> templates/b.json -> templates/a.json)"}},
        BadFile{"templateOutsideContent", R"({"objects": [{"template": "../secret.json"}]})", {"must not contain \"..\""}},
        BadFile{"absoluteTemplate", R"({"objects": [{"template": "/etc/passwd"}]})", {"must be relative to the content folder"}},
        BadFile{"unknownOverride", R"({"objects": [{"template": "templates/good.json", "overrides": {"nope": {"value": 1}}}]})",
                {"overrides: the template 'templates/good.json' has no id 'nope'"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, EveryFaultOfAFileIsReportedNotOnlyTheFirst) {
    // Three faults: two in A's components and one in B's layer. An unknown type must not stop the
    // reading of the component after it, nor A's faults that of B.
    auto result = Load(R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}, {"type": "Marker", "fields": {"nope": 1}}]},
        {"name": "B", "layer": -1}
    ]})");
    ASSERT_EQ(result.errors.size(), 3u) << Joined(result.errors);
    EXPECT_THAT(result.errors[0], HasSubstr("unknown component type 'Nope'"));
    EXPECT_THAT(result.errors[1], HasSubstr("Marker has no field 'nope'"));
    EXPECT_THAT(result.errors[2], HasSubstr("object 'B': \"layer\" must be"));
}

TEST_F(LoaderTest, MissingFileNamesThePath) {
    // The braces fill the options in order, content folder and then label; the label is the name
    // under which errors report the file.
    auto result = LoadSceneFile(*world.ActiveScene(), content.Path() / "scenes/none.json", {content.Path(), "scenes/none.json"});
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_THAT(result.errors[0], HasSubstr("scenes/none.json: the scene file does not exist"));
}

// ---- templates ------------------------------------------------------------------------------

TEST_F(LoaderTest, TemplateInstancesTakeOverridesAndExposeInnerIds) {
    // The inner ids are what a scene can reach from outside. m points at core-marker with a plain
    // id, as both are in this file.
    content.Write("templates/bubble.json", R"({"id": "root", "name": "Bubble",
        "transform": {"position": [0, 0, 0], "scale": [3, 3, 3]},
        "components": [{"type": "Marker", "id": "m", "fields": {"value": 1, "peer": {"ref": "core-marker"}}}],
        "children": [{"id": "core", "name": "Core", "components": [{"type": "Marker", "id": "core-marker", "fields": {"value": 2}}]}]})");
    // From the scene, an inner id is written with the instance's id in front: b2/m, b1/core.
    // Override keys go without it, as they stand inside the entry they change. b1's override
    // points at b2, which comes later in the file, and b2 points back at b1.
    auto result = Load(R"({"objects": [
        {"template": "templates/bubble.json", "id": "b1", "name": "Bubble 1", "transform": {"position": [5, 0]},
         "overrides": {"m": {"value": 10}, "core-marker": {"peer": {"ref": "b2/m"}}}},
        {"template": "templates/bubble.json", "id": "b2", "active": false,
         "components": [{"type": "Probe", "fields": {"object": {"ref": "b1/core"}}}],
         "children": [{"name": "Extra"}]}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    ASSERT_EQ(result.roots.size(), 2u);
    GameObject* b1 = result.roots[0];
    GameObject* b2 = result.roots[1];
    EXPECT_EQ(b1->name, "Bubble 1");
    EXPECT_EQ(b2->name, "Bubble");
    EXPECT_EQ(b1->transform().localPosition(), Vec3(5, 0, 0));
    EXPECT_EQ(b1->transform().localScale(), Vec3(3, 3, 3)) << "a transform override replaces only what it gives";
    EXPECT_FALSE(b2->activeSelf());
    auto* m1 = b1->GetComponent<Marker>();
    EXPECT_EQ(m1->value, 10);
    // The override of m gave a value but no peer, so the template's peer is kept, and it leads to
    // b1's own Core.
    EXPECT_EQ(m1->peer.Get(), b1->children()[0]->GetComponent<Marker>()) << "template references stay inside their copy";
    // This peer was not set in the template; the override joins one copy to the other.
    EXPECT_EQ(b1->children()[0]->GetComponent<Marker>()->peer.Get(), b2->GetComponent<Marker>());
    EXPECT_EQ(b2->GetComponent<Marker>()->value, 1) << "the other copy keeps the template's value";
    ASSERT_NE(b2->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(b2->GetComponent<Probe>()->object.Get(), b1->children()[0].get());
    // The template's Core comes first and the entry's Extra is added after it.
    ASSERT_EQ(b2->children().size(), 2u);
    EXPECT_EQ(b2->children()[1]->name, "Extra");
}

// References inside a template are found when the template compiles; each instance's copy of
// them must land on that instance's own objects, also when the entry adds components that
// come before the template's children in the finished scene.
TEST_F(LoaderTest, EachTemplateInstanceKeepsItsInnerReferencesToItself) {
    // References run both ways: the root's Marker to the inner one, the inner one back, and a
    // Probe to the root object. A copy whose references were not moved along would point into the
    // other instance.
    content.Write("templates/pair.json", R"({"id": "root", "name": "Pair",
        "components": [{"type": "Marker", "id": "m", "fields": {"peer": {"ref": "inner-marker"}}}],
        "children": [{"id": "inner", "name": "Inner", "components": [
            {"type": "Marker", "id": "inner-marker", "fields": {"peer": {"ref": "m"}}},
            {"type": "Probe", "fields": {"object": {"ref": "root"}}}]}]})");
    // Before and the added components shift the places of the objects and components that follow,
    // so a reference kept as a bare position would miss unless it is shifted too.
    auto result = Load(R"({"objects": [
        {"name": "Before", "components": [{"type": "Marker", "id": "before"}]},
        {"template": "templates/pair.json", "id": "a", "name": "A",
         "components": [{"type": "Probe", "fields": {"object": {"ref": "a/inner"}}}]},
        {"template": "templates/pair.json", "id": "b", "name": "B",
         "components": [{"type": "Probe", "fields": {"other": {"ref": "a/inner"}}}, {"type": "Marker", "fields": {"peer": {"ref": "before"}}}]}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        GameObject* root = Find(name);
        GameObject* inner = Find(std::string(name) + "/Inner");
        ASSERT_NE(inner, nullptr);
        // at(0) is the template's own Marker; in B the entry adds a second one, which comes after
        // it.
        EXPECT_EQ(root->GetComponents<Marker>().at(0)->peer.Get(), inner->GetComponent<Marker>());
        EXPECT_EQ(inner->GetComponent<Marker>()->peer.Get(), root->GetComponents<Marker>().at(0));
        EXPECT_EQ(inner->GetComponent<Probe>()->object.Get(), root);
    }
    EXPECT_EQ(Get<Probe>("A")->object.Get(), Find("A/Inner"));
    EXPECT_EQ(Get<Probe>("B")->other.Get(), Get<Probe>("A/Inner")) << "an object's id picks its one Probe";
    // at(1) is the Marker that B's entry added; its id is looked up in the scene, not in the
    // template.
    EXPECT_EQ(Find("B")->GetComponents<Marker>().at(1)->peer.Get(), Get<Marker>("Before"));
}

TEST_F(LoaderTest, TemplatesNestAndReportTheirFaultsOnce) {
    // Two levels: the scene places branch, and branch places leaf. The key leaf/m goes through
    // branch's id for the placed leaf to the Marker in it, so the 7 becomes 8.
    content.Write("templates/leaf.json", R"({"name": "Leaf", "components": [{"type": "Marker", "id": "m", "fields": {"value": 7}}]})");
    content.Write("templates/branch.json", R"({"name": "Branch", "children": [{"template": "templates/leaf.json", "id": "leaf"}]})");
    auto ok = Load(R"({"objects": [{"template": "templates/branch.json", "id": "b", "overrides": {"leaf/m": {"value": 8}}}]})");
    ASSERT_TRUE(ok.ok()) << Joined(ok.errors);
    EXPECT_EQ(Get<Marker>("Branch/Leaf")->value, 8);

    // A template whose root is a placed template: a variant with its own changes.
    content.Write("templates/variant.json", R"({"template": "templates/leaf.json", "id": "base", "name": "Variant",
        "overrides": {"m": {"value": 9}}, "children": [{"name": "Badge"}]})");
    // The variant gives its root the id base, so the path from the scene has three steps: v for
    // the instance, base for the placed leaf, m for the Marker.
    auto variant = Load(R"({"objects": [{"template": "templates/variant.json", "id": "v", "transform": {"position": [1, 1]},
        "components": [{"type": "Marker", "fields": {"peer": {"ref": "v/base/m"}}}]}]})");
    ASSERT_TRUE(variant.ok()) << Joined(variant.errors);
    GameObject* v = variant.roots.at(0);
    EXPECT_EQ(v->name, "Variant");
    // at(0) comes from leaf.json with the variant's 9 in place of 7; at(1) is the one the scene
    // entry added.
    EXPECT_EQ(v->GetComponents<Marker>().at(0)->value, 9);
    EXPECT_EQ(v->GetComponents<Marker>().at(1)->peer.Get(), v->GetComponents<Marker>().at(0));
    ASSERT_EQ(v->children().size(), 1u);
    EXPECT_EQ(v->children()[0]->name, "Badge");

    // The type and field exist and just the value has the wrong kind, true where a whole number
    // belongs.
    content.Write("templates/bad.json", R"({"name": "Bad", "components": [{"type": "Marker", "fields": {"value": true}}]})");
    std::string many = R"({"objects": [)";
    for (int i = 0; i < 20; ++i) many += std::string(i ? "," : "") + R"({"template": "templates/bad.json"})";
    auto bad = Load(many + "]}");
    ASSERT_FALSE(bad.ok());
    // A value of the wrong kind is found when the copies are made, once per copy; the report
    // stops at a readable length.
    EXPECT_THAT(bad.errors[0], HasSubstr("templates/bad.json: object 'Bad', component Marker, field 'value': expected an integer"));
    EXPECT_LE(bad.errors.size(), 51u);
}

TEST_F(LoaderTest, ACompiledFileIsReloadedWhenItOrItsTemplatesChange) {
    // The two versions of this file differ in one digit, so the size cannot tell them apart.
    content.Write("templates/t.json", R"({"name": "T", "components": [{"type": "Marker", "fields": {"value": 1}}]})");
    // The scene file is written once and stays as it is; the change has to be noticed through the
    // template it places.
    auto scene = content.Write("scenes/s.json", R"({"objects": [{"template": "templates/t.json"}]})");
    SceneLoadOptions options{content.Path(), "scenes/s.json"};
    ASSERT_TRUE(LoadSceneFile(*world.ActiveScene(), scene, options).ok());
    EXPECT_EQ(Get<Marker>("T")->value, 1);
    // Find returns the first root with a matching name, so the old T has to go before the second
    // load, or the last check would read its 1.
    world.DestroyImmediate(Find("T"));
    // Same size, different content and time: the template is read again.
    content.Write("templates/t.json", R"({"name": "T", "components": [{"type": "Marker", "fields": {"value": 2}}]})");
    // Two writes in quick succession may get the same file time. Setting it to 5 seconds after the
    // scene's makes the change visible without waiting.
    std::filesystem::last_write_time(content.Path() / "templates/t.json",
                                     std::filesystem::last_write_time(scene) + std::chrono::seconds(5));
    ASSERT_TRUE(LoadSceneFile(*world.ActiveScene(), scene, options).ok());
    EXPECT_EQ(Get<Marker>("T")->value, 2);
}

}  // namespace

// Copies at run time: live object trees and template files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Transform.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Registry.h"
#include "tests/engine/scene/SceneFixture.h"

using namespace Engine;
using namespace SceneTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Single references of the kinds a copy maps without their written form.
struct Anchor : Engine::Component {
    // Set to the child's transform inside the copied tree, so the copy must name the transform of
    // its own child.
    Ref<Engine::Transform> at;
    // Declared with the base type but holds a Marker, so the mapping has to go by the object
    // referred to, not by the declared type.
    Ref<Engine::Component> any;
    // Holds a transform outside the copied tree, and the copy must keep the very same one.
    Ref<Engine::Component> outside;
    // Holds a component inside the tree whose type is not registered. It has no counterpart in the
    // copy, so the copied reference must end up null rather than name the original.
    Ref<Engine::Component> left;
};

}  // namespace

// Without registration a copy would leave Anchor out, as it does Unregistered, and the mapping
// test would have no copied Anchor to look at.
INKSTORY_COMPONENT(Anchor, "CopyAnchor") {
    type.Field("at", &Anchor::at).Field("any", &Anchor::any).Field("outside", &Anchor::outside).Field("left", &Anchor::left);
}

namespace {

class InstantiateTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Paths::SetAssetsFolder(content.Path());
    }
    void TearDown() override {
        // The assets folder is set through a static call and outlives the fixture. Without this
        // reset, later tests would look for their files in this test's folder.
        Paths::SetAssetsFolder({});
        SceneFixture::TearDown();
    }
};

// The tree holds references of both sorts, single, in a list and as action targets. Those into the
// tree must move to the copies, while those to Outside must stay as they are.
TEST_F(InstantiateTest, CopyPointsInternalReferencesAtTheCopiesAndKeepsExternalOnes) {
    // References go by id and may name an object that comes later in the text, as "child" and
    // "outside-probe" do here.
    auto loaded = Load(R"({"objects": [
        {"id": "original", "name": "Original", "components": [
            {"type": "Probe", "id": "probe", "fields": {
                "count": 5,
                "object": {"ref": "child"},
                "other": {"ref": "outside-probe"},
                "objects": [{"ref": "original"}, {"ref": "outside"}, {"ref": "child"}],
                "onFire": [{"target": {"ref": "child-probe"}, "operation": "Ping"},
                           {"target": {"ref": "outside-probe"}, "operation": "Add", "argument": 2}]}},
            {"type": "Marker", "id": "root-marker"}],
         "children": [{"id": "child", "name": "Child", "components": [
            {"type": "Probe", "id": "child-probe", "fields": {"other": {"ref": "probe"}}},
            {"type": "Marker", "fields": {"peer": {"ref": "root-marker"}}}]}]},
        {"id": "outside", "name": "Outside", "components": [{"type": "Probe", "id": "outside-probe"}]}
    ]})");
    ASSERT_TRUE(loaded.ok()) << Joined(loaded.errors);
    GameObject* original = Find("Original");
    GameObject* outside = Find("Outside");

    GameObject* copy = Instantiate(*original);
    ASSERT_NE(copy, nullptr) << log.Dump();
    EXPECT_EQ(copy->name, "Original(Clone)");
    EXPECT_EQ(copy->scene(), world.ActiveScene());
    ASSERT_EQ(copy->children().size(), 1u);
    GameObject* copyChild = copy->children()[0].get();
    // The copied root has another name, so the path Original/Child can lead only to the original's
    // child.
    EXPECT_NE(copyChild, Find("Original/Child"));

    auto* probe = copy->GetComponent<Probe>();
    EXPECT_EQ(probe->count, 5);
    EXPECT_EQ(probe->object.Get(), copyChild);
    EXPECT_EQ(probe->other.Get(), outside->GetComponent<Probe>());
    ASSERT_EQ(probe->objects.size(), 3u);
    // An object's reference to its own root counts as internal too, so it becomes the copy's root.
    EXPECT_EQ(probe->objects[0].Get(), copy);
    EXPECT_EQ(probe->objects[1].Get(), outside);
    EXPECT_EQ(probe->objects[2].Get(), copyChild);
    EXPECT_EQ(copyChild->GetComponent<Probe>()->other.Get(), probe);
    EXPECT_EQ(copyChild->GetComponent<Marker>()->peer.Get(), copy->GetComponent<Marker>());

    // Fires the copy's list alone. Its first entry must reach the copied child and its second the
    // shared outside probe, with the argument 2 kept.
    probe->onFire.Invoke();
    EXPECT_THAT(copyChild->GetComponent<Probe>()->calls, ElementsAre("Ping"));
    EXPECT_THAT(outside->GetComponent<Probe>()->calls, ElementsAre("Add 2"));
    EXPECT_TRUE(Find("Original/Child")->GetComponent<Probe>()->calls.empty()) << "the original's child is not wired to the copy";

    // The original is untouched.
    EXPECT_EQ(original->GetComponent<Probe>()->object.Get(), Find("Original/Child"));
    EXPECT_EQ(original->GetComponent<Probe>()->objects[0].Get(), original);
}

// Each Waker writes its own value and its peer's in Awake, and the two refer to each other. If A
// woke before B's fields were set, its line would show the default peer=0 instead of peer=7.
TEST_F(InstantiateTest, CopyWakesOnlyAfterEveryFieldIsSet) {
    ASSERT_TRUE(Load(R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Waker", "fields": {"value": 5, "peer": {"ref": "b"}}}],
        "children": [{"name": "B", "components": [{"type": "Waker", "id": "b", "fields": {"value": 7, "peer": {"ref": "a"}}}]}]}]})")
                    .ok());
    // Drops anything the originals' hooks wrote, so the exact list below holds the copy's calls
    // alone.
    Journal().clear();
    Instantiate(*Find("A"));
    // The parent gets both Awake and OnEnable before the child's Awake. Only the root's name takes
    // the (Clone) suffix, so the child still reports as B.
    EXPECT_THAT(Journal(), ElementsAre("A(Clone).Awake value=5 peer=7", "A(Clone).OnEnable", "B.Awake value=7 peer=5", "B.OnEnable"));
}

TEST_F(InstantiateTest, CopyKeepsStateAndGoesUnderTheParentAtTheGivenPlace) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Holder", "transform": {"position": [10, 0, 0]}},
        {"name": "Proto", "active": false, "layer": 3, "tag": "Enemy",
         "transform": {"position": [1, 2, 3], "rotation": [0, 0, 30], "scale": [2, 1, 1]},
         "components": [{"type": "Waker", "enabled": false}, {"type": "Probe"}]}
    ]})").ok());
    GameObject* proto = Find("Proto");
    // Added in code because a scene file names components by their registered type. The copy must
    // still succeed, leaving this one out with a warning.
    proto->AddComponent<Unregistered>();
    Journal().clear();

    // Holder stands at x = 10, so keeping the local position (1, 2, 3) puts the copy at x = 11 in
    // the world. Keeping the world position instead would have made the local x -9.
    GameObject* copy = Instantiate(*proto, &Find("Holder")->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), Find("Holder"));
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(Journal().empty()) << "an inactive copy does not wake";
    EXPECT_EQ(copy->layer(), 3);
    EXPECT_EQ(copy->tag, "Enemy");
    EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3)) << "local values are kept under the new parent";
    // The angle is worked out from a quaternion, so it is compared with a tolerance, unlike the
    // position and scale.
    EXPECT_NEAR(copy->transform().localEulerAngles().z, 30.0f, 1e-3f);
    EXPECT_EQ(copy->transform().localScale(), Vec3(2, 1, 1));
    EXPECT_FALSE(copy->GetComponent<Waker>()->enabled());
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "leaves out its Unregistered")) << log.Dump();

    // This overload takes a world position and rotation even when a parent is given. Under Holder
    // at x = 10 the world x of 4 means a local x of -6; read as local, it would land at 14.
    GameObject* placed = Instantiate(*proto, Vec3(4, 5, 0), Quat::Euler(0, 0, 90), &Find("Holder")->transform());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->transform().position(), Vec3(4, 5, 0));
    EXPECT_NEAR(placed->transform().eulerAngles().z, 90.0f, 1e-3f);
}

TEST_F(InstantiateTest, TemplateFilesAreCopiedByPathAndThroughFields) {
    content.Write("templates/bubble.json", R"({"name": "Bubble", "components": [
        {"type": "Marker", "id": "m", "fields": {"value": 3, "peer": {"ref": "inner"}}}],
        "children": [{"name": "Inner", "components": [{"type": "Marker", "id": "inner"}]}]})");
    // The spawn field takes two forms: a plain string is the path of a template file, and a ref
    // names a live object in the scene.
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Spawner", "components": [{"type": "Probe", "fields": {"spawn": "templates/bubble.json"}}]},
        {"name": "Pool", "components": [{"type": "Probe", "fields": {"spawn": {"ref": "proto"}}}]},
        {"id": "proto", "name": "Proto", "components": [{"type": "Marker", "fields": {"value": 11}}]}
    ]})").ok());

    GameObject* spawner = Find("Spawner");
    GameObject* a = Instantiate(spawner->GetComponent<Probe>()->spawn, &spawner->transform());
    // A second copy of the same file, made by path. The ids "m" and "inner" repeat in both copies,
    // so each lookup must stay within its own copy.
    GameObject* b = InstantiateTemplate("templates/bubble.json", &spawner->transform());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name, "Bubble(Clone)");
    EXPECT_EQ(a->parent(), spawner);
    EXPECT_EQ(a->GetComponent<Marker>()->value, 3);
    EXPECT_EQ(a->GetComponent<Marker>()->peer.Get(), a->children()[0]->GetComponent<Marker>());
    EXPECT_EQ(b->GetComponent<Marker>()->peer.Get(), b->children()[0]->GetComponent<Marker>()) << "each copy is wired to itself";

    // Bound by reference to Pool's field, so the checks after Proto is destroyed read that same
    // field. Pool itself stays alive throughout.
    const ObjectTemplate& fromScene = Find("Pool")->GetComponent<Probe>()->spawn;
    EXPECT_EQ(fromScene.object(), Find("Proto"));
    GameObject* c = Instantiate(fromScene, Vec3(0, 9, 0), Quat::Identity());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "Proto(Clone)");
    EXPECT_EQ(c->GetComponent<Marker>()->value, 11);
    EXPECT_EQ(c->transform().position(), Vec3(0, 9, 0));

    world.DestroyImmediate(Find("Proto"));
    EXPECT_TRUE(fromScene.isEmpty()) << "a template naming a destroyed object reads as empty";
    // An empty template gives null and a logged error, so callers have to check the result.
    EXPECT_EQ(Instantiate(fromScene), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::error, "empty object template"));
}

// The reference "x" matches no id in the file, so the copy fails after its object was named, as
// the (Clone) in the message shows.
TEST_F(InstantiateTest, AFaultyTemplateFileCreatesNothing) {
    content.Write("templates/bad.json", R"({"name": "Bad", "components": [{"type": "Marker", "fields": {"peer": {"ref": "x"}}}]})");
    // Taken before the attempt, so a half-built root left behind in the scene would show as a
    // higher count.
    size_t roots = world.ActiveScene()->rootCount();
    EXPECT_EQ(InstantiateTemplate("templates/bad.json"), nullptr);
    EXPECT_EQ(world.ActiveScene()->rootCount(), roots);
    EXPECT_TRUE(log.Contains(LogLevel::error, "templates/bad.json: object 'Bad(Clone)', component Marker, field 'peer': there is no object"))
        << log.Dump();
    EXPECT_EQ(InstantiateTemplate("templates/none.json"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::error, "templates/none.json: the template file does not exist"));
}

TEST_F(InstantiateTest, CopyOfAnObjectWhoseActionTargetIsGoneStillWorks) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Button", "components": [{"type": "Probe", "fields": {"onFire": [
            {"target": {"ref": "gone"}, "operation": "Ping"}, {"target": {"ref": "kept"}, "operation": "Ping"}]}}]},
        {"name": "Gone", "components": [{"type": "Probe", "id": "gone"}]},
        {"name": "Kept", "components": [{"type": "Probe", "id": "kept"}]}
    ]})").ok());
    // Leaves the first action entry with a dead target before the copy is made. That entry must
    // neither fail the copy nor stop the second one from running.
    world.DestroyImmediate(Find("Gone"));
    GameObject* copy = Instantiate(*Find("Button"));
    ASSERT_NE(copy, nullptr) << log.Dump();
    copy->GetComponent<Probe>()->onFire.Invoke();
    // Exactly one call: the copy's list fired once and the original Button's never did.
    EXPECT_THAT(Find("Kept")->GetComponent<Probe>()->calls, ElementsAre("Ping"));
}

// The tree is built in code, so its objects are given no ids from a scene file and the mapping
// cannot lean on them.
TEST_F(InstantiateTest, CopyMapsReferencesIntoTheTreeAndCopiesPlainValuesExactly) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", &root->transform());
    GameObject* outside = GameObject::Create("Outside");
    auto* marker = root->AddComponent<Marker>();
    auto* hidden = child->AddComponent<Unregistered>();
    auto* anchor = root->AddComponent<Anchor>();
    anchor->at = &child->transform();
    anchor->any = marker;
    anchor->outside = &outside->transform();
    anchor->left = hidden;
    auto* probe = child->AddComponent<Probe>();
    probe->count = -12;
    // Text too long for the small-string buffer lives on the heap, so the copy needs storage of
    // its own.
    probe->label = "a label longer than the small-string buffer";
    // The value is 6, because angry is set to 5. It is not the enumerator's position in the list,
    // which would be 2.
    probe->mood = Mood::sleepy;
    probe->rotation = Quat::Euler(10, 20, 30);
    probe->tint = {0.1f, 0.2f, 0.3f, 0.4f};
    probe->path = {{1, 2, 3}, {4, 5, 6}};
    probe->numbers = {7, 8};

    GameObject* copy = Instantiate(*root);
    ASSERT_NE(copy, nullptr) << log.Dump();
    GameObject* copyChild = copy->children().at(0).get();
    auto* copied = copy->GetComponent<Anchor>();
    EXPECT_EQ(copied->at.Get(), &copyChild->transform());
    EXPECT_EQ(copied->any.Get(), copy->GetComponent<Marker>());
    EXPECT_EQ(copied->outside.Get(), &outside->transform());
    EXPECT_EQ(copied->left.Get(), nullptr) << "a component the copy leaves out is named by nothing";
    EXPECT_EQ(copyChild->GetComponent<Unregistered>(), nullptr);
    auto* p = copyChild->GetComponent<Probe>();
    EXPECT_EQ(p->count, -12);
    EXPECT_EQ(p->label, probe->label);
    EXPECT_EQ(p->mood, Mood::sleepy);
    // Compares the raw bytes, so even a last-bit change from a trip through text or a fresh
    // normalization would fail.
    EXPECT_EQ(std::memcmp(&p->rotation, &probe->rotation, sizeof(Quat)), 0) << "a rotation is copied, not written and read";
    EXPECT_EQ(p->tint, probe->tint);
    EXPECT_EQ(p->path, probe->path);
    EXPECT_EQ(p->numbers, probe->numbers);
    // The copy has its own values.
    p->numbers.push_back(9);
    // Still the two numbers 7 and 8: the 9 went into the copy's vector alone.
    EXPECT_EQ(probe->numbers.size(), 2u);
    EXPECT_EQ(anchor->at.Get(), &child->transform());
}

}  // namespace

// The listing content authors read: hierarchy, state, transform, components, every field.
#include <gtest/gtest.h>

#include "engine/scene/SceneDump.h"
#include "tests/engine/scene/SceneFixture.h"

using namespace Engine;
using namespace SceneTest;

namespace {

using DumpTest = SceneFixture;

TEST_F(DumpTest, ListsObjectsComponentsAndEveryRegisteredFieldAfterLoading) {
    // Root's peer names the id "leaf", which belongs to a Marker on a child further down the file;
    // the listing has to turn that id back into a path and a type. Root's position gives two
    // numbers, so z is listed as 0.
    auto result = Load(R"({"objects": [
        {"name": "Root", "tag": "Player", "transform": {"position": [1, 2.5], "rotation": [0, 0, 90]},
         "components": [{"type": "Marker", "fields": {"value": 4, "peer": {"ref": "leaf"}}},
                        {"type": "Square", "enabled": false, "fields": {"size": 0.1}}],
         "children": [{"name": "Leaf", "active": false, "layer": 2,
                       "components": [{"type": "Marker", "id": "leaf", "fields": {"value": -1}}]}]}
    ]})");
    ASSERT_TRUE(result.ok()) << Joined(result.errors);
    // Added in code because a scene file that names an unknown type is refused; here it gives Root
    // a component with no field list.
    result.roots[0]->AddComponent<Unregistered>();
    // The whole text is compared, so spacing, order and number format count: 0.1 must print as
    // 0.1.
    EXPECT_EQ(DumpScene(*world.ActiveScene()),
              "Scene 'Untitled': 1 root object\n"
              "- Root  [active, layer 0, tag Player]\n"
              "    transform  position [1, 2.5, 0]  rotation [0, 0, 90]  scale [1, 1, 1]\n"
              "    Marker\n"
              "      value: 4\n"
              "      peer: {\"ref\": \"Root/Leaf\", \"component\": \"Marker\"}\n"
              "    Square  (disabled)\n"
              "      size: 0.1\n"
              "    Unregistered  (not registered: no fields known)\n"
              "    - Leaf  [inactive, layer 2, tag Untagged]\n"
              "        transform  position [0, 0, 0]  rotation [0, 0, 0]  scale [1, 1, 1]\n"
              "        Marker\n"
              "          value: -1\n"
              "          peer: null\n");
}

}  // namespace

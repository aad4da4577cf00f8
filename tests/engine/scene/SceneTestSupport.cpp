/*
 * Provides the journal behind the scene tests and registers their enum, struct, asset kind and
 * components under text names. Lifecycle hooks append one line apiece to a single shared list, so
 * a test reads call order from the order of entries. Each registration ties a name to a member,
 * and a renamed member must stay matched here.
 */
#include "tests/engine/scene/SceneTestSupport.h"

#include "engine/scene/Registry.h"

namespace SceneTest {

// The list is built on the first call and lives until the program ends, so entries from one test
// remain for the next unless cleared.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// With value 3 and a peer whose value is 7, an object named a writes "a.Awake value=3 peer=7";
// without a peer the line ends in "peer=none".
void Waker::Awake() {
    Journal().push_back(gameObject().name + ".Awake value=" + std::to_string(value) +
                        " peer=" + (peer ? std::to_string(peer->value) : std::string("none")));
}
void Waker::OnEnable() { Journal().push_back(gameObject().name + ".OnEnable"); }
void Waker::Start() { Journal().push_back(gameObject().name + ".Start"); }
void Waker::OnDisable() { Journal().push_back(gameObject().name + ".OnDisable"); }
void Waker::OnDestroy() { Journal().push_back(gameObject().name + ".OnDestroy"); }

}  // namespace SceneTest

using namespace SceneTest;

// Names are paired with enumerators, not positions: angry is 5, so sleepy is 6.
INKSTORY_ENUM(Mood, "Mood", {"calm", Mood::calm}, {"angry", Mood::angry}, {"sleepy", Mood::sleepy});

INKSTORY_STRUCT(Point, "Point") {
    s.Field("x", &Point::x).Field("label", &Point::label).Field("at", &Point::at);
}

// Nothing reads the flag; it exists so that its initialiser makes the registration call.
[[maybe_unused]] static const bool pictureLoader = Engine::RegisterAssetLoader<Picture>(
    "picture", [](const std::string& path, std::string& error) -> std::shared_ptr<Picture> {
        // Searching backwards from position 0 can match only at the start, so "missing/a" is
        // refused while "art/missing" loads.
        if (path.rfind("missing", 0) == 0) {
            error = "no such picture";
            return nullptr;
        }
        return std::make_shared<Picture>(Picture{path});
    });

INKSTORY_COMPONENT(Probe, "Probe") {
    type.Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("small", &Probe::small)
        .Field("big", &Probe::big)
        .Field("speed", &Probe::speed)
        .Field("precise", &Probe::precise)
        .Field("label", &Probe::label)
        .Field("mood", &Probe::mood)
        .Field("v2", &Probe::v2)
        .Field("v3", &Probe::v3)
        .Field("v4", &Probe::v4)
        .Field("rotation", &Probe::rotation)
        .Field("tint", &Probe::tint)
        .Field("numbers", &Probe::numbers)
        .Field("path", &Probe::path)
        .Field("point", &Probe::point)
        .Field("points", &Probe::points)
        .Field("object", &Probe::object)
        .Field("other", &Probe::other)
        .Field("objects", &Probe::objects)
        .Field("onFire", &Probe::onFire)
        .Field("onCount", &Probe::onCount)
        .Field("spawn", &Probe::spawn)
        .Field("picture", &Probe::picture)
        .Operation("Ping", &Probe::Ping)
        .Operation("Add", &Probe::Add)
        .Operation("Rename", &Probe::Rename)
        .Operation("Fire", &Probe::Fire);
}

INKSTORY_COMPONENT(Marker, "Marker") { type.Field("value", &Marker::value).Field("peer", &Marker::peer); }

INKSTORY_COMPONENT(Waker, "Waker") { type.Field("value", &Waker::value).Field("peer", &Waker::peer); }

INKSTORY_COMPONENT(Shape, "Shape") { type.Field("size", &Shape::size); }

// Square lists no field of its own; its size is bound in the registration of Shape, named here as
// its base.
INKSTORY_COMPONENT(Square, "Square") { type.Base<Shape>(); }

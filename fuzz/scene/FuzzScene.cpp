// Loads the input as a scene file with components of every field kind, then does what a game
// does with a loaded scene: invokes its action lists, copies objects, runs a frame, dumps it,
// unloads it. Templates the input may name live in a private content folder.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneLoader.h"

using namespace Engine;

namespace {

// The value jumps to 7, so the numbers between 0 and 7 belong to no enumerator.
enum class Kind { plain, odd = 7 };
struct Entry {
    int n = 0;
    std::vector<Vec2> at;
};

struct Thing : Component {
    bool flag = false;
    int count = 0;
    unsigned char small = 0;
    float speed = 0;
    std::string label;
    Kind kind = Kind::plain;
    Vec3 v;
    Quat q;
    Color c;
    std::vector<int> numbers;
    Entry entry;
    std::vector<Entry> entries;
    Ref<GameObject> object;
    Ref<Thing> other;
    std::vector<Ref<Component>> any;
    ActionList<> onFire;
    ActionList<int> onCount;
    ObjectTemplate spawn;

    // Ping, Add, Kill and Spawn are the calls a scene file may put in an action list; they are
    // registered by name below.
    void Ping() { ++count; }
    // The remainder keeps each step between -999 and 999: 2500 adds 500 and -2500 adds -500.
    void Add(int n) { count += n % 1000; }
    void Kill() { world().Destroy(&gameObject()); }
    void Spawn() {
        // Limits each component to two copies, so a template that spawns itself cannot grow
        // without end through one component. The counter rises before the template is tested, so a
        // call with no template uses up a turn too.
        if (spawned++ < 2 && spawn) Instantiate(spawn, &transform());
    }
    void Awake() override {
        // Lets the input destroy another object, or its own, while components are still being
        // woken.
        if (other && other->label == "kill") world().Destroy(&other->gameObject());
    }
    // Not registered as a field, so the input cannot set it and lift the limit in Spawn.
    int spawned = 0;
};

// The pure virtual method means no instance can be made, yet the type is registered, so the input
// can name a component that cannot be created.
struct Abstract : Component {
    virtual void F() = 0;
};

// One path shared by Write and the loader options; LLVMFuzzerInitialize must set it before either
// uses it.
std::filesystem::path& Content() {
    static std::filesystem::path folder;
    return folder;
}

void Write(const std::string& relative, const std::string& text) {
    auto file = Content() / relative;
    // An output stream does not create missing folders, so "templates" has to exist before the
    // file is opened.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

INKSTORY_ENUM(Kind, "Kind", {"plain", Kind::plain}, {"odd", Kind::odd});
INKSTORY_STRUCT(Entry, "Entry") { s.Field("n", &Entry::n).Field("at", &Entry::at); }
INKSTORY_COMPONENT(Thing, "Thing") {
    type.Field("flag", &Thing::flag)
        .Field("count", &Thing::count)
        .Field("small", &Thing::small)
        .Field("speed", &Thing::speed)
        .Field("label", &Thing::label)
        .Field("kind", &Thing::kind)
        .Field("v", &Thing::v)
        .Field("q", &Thing::q)
        .Field("c", &Thing::c)
        .Field("numbers", &Thing::numbers)
        .Field("entry", &Thing::entry)
        .Field("entries", &Thing::entries)
        .Field("object", &Thing::object)
        .Field("other", &Thing::other)
        .Field("any", &Thing::any)
        .Field("onFire", &Thing::onFire)
        .Field("onCount", &Thing::onCount)
        .Field("spawn", &Thing::spawn)
        .Operation("Ping", &Thing::Ping)
        .Operation("Add", &Thing::Add)
        .Operation("Kill", &Thing::Kill)
        .Operation("Spawn", &Thing::Spawn);
}
INKSTORY_COMPONENT(Abstract, "Abstract") {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsoleEnabled(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "inkstory-fuzz-scene-XXXXXX").string();
    // mkdtemp overwrites the trailing X's in place, so the pattern must be a writable string, and
    // each process gets a folder of its own.
    Content() = mkdtemp(pattern.data());
    // This template refers to its own root and its own component, so references must be resolved
    // inside each copy.
    Write("templates/a.json", R"({"id": "r", "name": "A", "components": [{"type": "Thing", "id": "t",
        "fields": {"object": {"ref": "r"}, "onFire": [{"target": {"ref": "t"}, "operation": "Ping"}]}}],
        "children": [{"id": "kid", "name": "Kid"}]})");
    // The next four cover nesting, a template that contains itself, a field of the wrong type and
    // text that ends too early.
    Write("templates/b.json", R"({"name": "B", "children": [{"template": "templates/a.json", "id": "a"}]})");
    Write("templates/loop.json", R"({"name": "L", "children": [{"template": "templates/loop.json"}]})");
    Write("templates/bad.json", R"({"name": "Bad", "components": [{"type": "Thing", "fields": {"count": "x"}}]})");
    Write("templates/broken.json", "{\"name\": ");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // A new world for each input keeps runs independent; leaving the function destroys it with
    // whatever is still loaded.
    World world;
    Scene& scene = *world.ActiveScene();
    SceneLoadOptions options{Content(), "fuzz.json"};
    SceneLoadResult result = LoadSceneText(scene, text, options);
    if (!result.ok()) {
        if (scene.rootCount() != 0) __builtin_trap();  // a faulty file must leave nothing behind
        return 0;
    }
    for (Thing* t : world.FindObjectsOfType<Thing>(true)) {
        // onFire may run Kill on this very component, so the Ref is taken first and tested before
        // the raw pointer is used again.
        Ref<Thing> alive = t;
        t->onFire.Invoke();
        if (alive) t->onCount.Invoke(3);
    }
    // The actions above may have destroyed the first root, so its id is checked before it is
    // copied.
    if (!result.roots.empty() && Object::IsAlive(result.roots[0]->Id())) Instantiate(*result.roots[0]);
    world.Step();
    std::string dump = DumpScene(scene);
    return dump.empty() ? 1 : 0;
}

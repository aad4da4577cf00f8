#pragma once
// Shared pieces of the scene tests: registered components that cover every kind of field
// value, a journal of lifecycle calls, and a private content folder per test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/scene/Instantiate.h"

namespace SceneTest {

using Engine::ActionList;
using Engine::Color;
using Engine::GameObject;
using Engine::Quat;
using Engine::Ref;
using Engine::Vec2;
using Engine::Vec3;
using Engine::Vec4;

// Every hook of the components below writes here; tests clear it.
std::vector<std::string>& Journal();

enum class Mood { calm, angry = 5, sleepy };

struct Point {
    int x = 0;
    std::string label;
    Vec2 at;
    bool operator==(const Point&) const = default;
};

// An asset kind with a loader: any path loads, except those starting with "missing".
struct Picture {
    std::string path;
};

// One field of every value kind the registry knows.
class Probe : public Engine::Component {
public:
    bool flag = false;
    int count = 0;
    unsigned char small = 0;
    long long big = 0;
    float speed = 1.5f;
    double precise = 0;
    std::string label = "none";
    Mood mood = Mood::calm;
    Vec2 v2;
    Vec3 v3;
    Vec4 v4;
    Quat rotation = Quat::Identity();
    Color tint;
    std::vector<int> numbers;
    std::vector<Vec3> path;
    Point point;
    std::vector<Point> points;
    Ref<GameObject> object;
    Ref<Probe> other;
    std::vector<Ref<GameObject>> objects;
    ActionList<> onFire;
    ActionList<int> onCount;
    Engine::ObjectTemplate spawn;
    std::shared_ptr<Picture> picture;

    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Add(int n) {
        count += n;
        calls.push_back("Add " + std::to_string(n));
    }
    void Rename(std::string text) { calls.push_back("Rename " + text); }
    void Fire() { onFire.Invoke(); }
};

// Small component for references by type.
class Marker : public Engine::Component {
public:
    int value = 0;
    Ref<Marker> peer;
};

// Writes what it can see in Awake: its own value and its peer's, so a test can tell whether
// every field of every object was set before the first Awake.
class Waker : public Engine::Component {
public:
    int value = 0;
    Ref<Waker> peer;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// A registered base that cannot be created, and a type that derives from it.
class Shape : public Engine::Component {
public:
    float size = 1;
    virtual float Area() const = 0;
};
class Square : public Shape {
public:
    float Area() const override { return size * size; }
};

// A type the registry does not know.
class Unregistered : public Engine::Component {};

// A content folder of its own, removed with the fixture.
class TempContent {
public:
    TempContent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "inkstory-scene-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file;
    }

private:
    std::filesystem::path path_;
};

// All errors as one text, for failure messages.
inline std::string Joined(const std::vector<std::string>& errors) {
    std::string out;
    for (const auto& e : errors) out += e + "\n";
    return out;
}

}  // namespace SceneTest

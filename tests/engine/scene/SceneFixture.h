/*
 * Gives a test its own world, content folder and log capture, loads scene text into that world and
 * finds the result by path. Load comes first; Find then walks the active scene's roots, and Get
 * builds on Find. The console setting and the scene cache outlive a test, so TearDown puts the one
 * back and clears the other.
 */
#pragma once
// A World with a private content folder; loads scene text as "scenes/test.json".
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace SceneTest {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        console_ = Engine::Log::SetConsoleEnabled(false);
        Journal().clear();
    }
    void TearDown() override {
        Engine::Log::SetConsoleEnabled(console_);
        Engine::ClearSceneCache();
    }

    Engine::SceneLoadResult Load(const std::string& text, Engine::Scene* scene = nullptr) {
        Engine::SceneLoadOptions options;
        options.contentFolder = content.Path();
        options.label = "scenes/test.json";
        return Engine::LoadSceneText(scene ? *scene : *world.ActiveScene(), text, options);
    }

    // "Parent/Child" among the roots of the active scene.
    GameObject* Find(const std::string& path) const {
        // For "Root/Leg", first is "Root" and the rest, "Leg", goes to Transform::Find; without a
        // slash, find gives npos and first is the whole path.
        std::string first = path.substr(0, path.find('/'));
        for (GameObject* root : world.ActiveScene()->GetRootGameObjects()) {
            if (root->name != first) continue;
            if (first.size() == path.size()) return root;
            Engine::Transform* t = root->transform().Find(path.substr(first.size() + 1));
            return t ? &t->gameObject() : nullptr;
        }
        return nullptr;
    }

    template <class T>
    T* Get(const std::string& path) const {
        GameObject* g = Find(path);
        return g ? g->GetComponent<T>() : nullptr;
    }

    // Members are destroyed in reverse order, so world goes before log and content.
    TempContent content;
    Engine::LogCapture log;
    Engine::World world;

private:
    bool console_ = true;
};

}  // namespace SceneTest

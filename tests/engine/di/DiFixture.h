#pragma once
// Services, consumers and installers shaped like the game's wiring, and a helper that builds a
// scene the way the loader does: every object exists before the first Awake.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Contexts.h"
#include "engine/di/Injector.h"
#include "engine/di/Installer.h"

namespace DiTest {

using Journal = std::vector<std::string>;
inline Journal* g_journal = nullptr;
inline void Note(std::string entry) {
    if (g_journal) g_journal->push_back(std::move(entry));
}

// Interfaces come second in the base list, so binding them needs a real pointer adjustment.
class IHUBManager {
public:
    virtual ~IHUBManager() = default;
    virtual int CurrentLevel() const = 0;
};
class IHUBEventsSubmitter {
public:
    virtual ~IHUBEventsSubmitter() = default;
    virtual void SubmitMinigameCompleted() = 0;
};

class ProgressionManager : public Engine::Component {
public:
    int level = 7;
};

class HUBEventsManager : public Engine::Component, public IHUBEventsSubmitter {
public:
    int completed = 0;
    void SubmitMinigameCompleted() override { ++completed; }
};

class HUBManager : public Engine::Component, public IHUBManager {
public:
    ProgressionManager* progressionManager = nullptr;
    int levelSeenInAwake = -1;
    int CurrentLevel() const override { return progressionManager ? progressionManager->level : -1; }
    void Awake() override {
        levelSeenInAwake = CurrentLevel();
        Note("HUBManager.Awake");
    }
};

class MiniGameManager : public Engine::Component {
public:
    ProgressionManager* progressionManager = nullptr;
};

// Needs the HUB's submitter only optionally, and the minigame's manager and HUB manager.
class CompleteMinigameStep : public Engine::Component {
public:
    IHUBEventsSubmitter* eventsSubmitter = nullptr;
    MiniGameManager* miniGameManager = nullptr;
    bool submitterSeenInAwake = false;
    void Awake() override {
        submitterSeenInAwake = eventsSubmitter != nullptr;
        Note("CompleteMinigameStep.Awake");
    }
};

class ProgressionInstaller : public Engine::Installer {
public:
    Engine::Ref<ProgressionManager> progressionManager;
    void InstallBindings(Engine::DiContainer& c) override {
        Note("ProgressionInstaller");
        c.Bind(progressionManager.Get());
    }
};

class HUBInstallers : public Engine::Installer {
public:
    Engine::Ref<HUBManager> hubManager;
    Engine::Ref<HUBEventsManager> eventsManager;
    void InstallBindings(Engine::DiContainer& c) override {
        Note("HUBInstallers");
        c.Bind<IHUBManager, HUBManager>(hubManager.Get());
        c.Bind<IHUBEventsSubmitter, HUBEventsManager>(eventsManager.Get());
    }
};

class MiniGameContextInstaller : public Engine::Installer {
public:
    Engine::Ref<MiniGameManager> miniGameManager;
    void InstallBindings(Engine::DiContainer& c) override {
        Note("MiniGameContextInstaller");
        c.Bind(miniGameManager.Get());
    }
};

// For cases that only need some binding work at build time.
class LambdaInstaller : public Engine::Installer {
public:
    std::function<void(Engine::DiContainer&)> install;
    void InstallBindings(Engine::DiContainer& c) override {
        if (install) install(c);
    }
};

// Builds a scene inside a ConstructionScope; everything wakes when the builder goes away.
class SceneBuilder {
public:
    SceneBuilder(Engine::World& world, std::string name) : scene(world.CreateScene(std::move(name))), scope_(world) {}

    Engine::GameObject* Object(std::string name, Engine::GameObject* parent = nullptr) {
        return Engine::GameObject::Create(std::move(name), parent ? &parent->transform() : nullptr,
                                          parent ? nullptr : &scene);
    }
    template <class T>
    T* Add(std::string objectName) {
        return Object(std::move(objectName))->AddComponent<T>();
    }
    Engine::SceneContext* Context(std::string parentContext = {}, std::vector<Engine::Installer*> installers = {}) {
        auto* c = Add<Engine::SceneContext>("SceneContext");
        c->parentContext = std::move(parentContext);
        for (auto* i : installers) c->installers.push_back(i);
        return c;
    }

    Engine::Scene& scene;

private:
    Engine::ConstructionScope scope_;
};

}  // namespace DiTest

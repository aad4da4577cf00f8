#pragma once
// A component that writes every lifecycle hook it receives into a shared journal.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace EngineTest {

using Journal = std::vector<std::string>;

class Recorder : public Engine::Component {
public:
    Journal* journal = nullptr;
    std::string label;
    bool recordUpdates = true;

    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void Update() override {
        if (recordUpdates) Write("Update");
    }
    void FixedUpdate() override {
        if (recordUpdates) Write("FixedUpdate");
    }
    void LateUpdate() override {
        if (recordUpdates) Write("LateUpdate");
    }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

    void Write(const std::string& hook) {
        if (journal) journal->push_back((label.empty() ? gameObject().name : label) + "." + hook);
    }
};

// Adds a Recorder while the object is held, so Awake sees the journal already set.
inline Recorder* AddRecorder(Engine::GameObject* g, Journal& journal, std::string label = {}) {
    g->SetActive(false);
    auto* r = g->AddComponent<Recorder>();
    r->journal = &journal;
    r->label = std::move(label);
    g->SetActive(true);
    return r;
}

}  // namespace EngineTest

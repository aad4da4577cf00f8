// The dig escape's characters, manager, answer and label: counting and judging straight through
// the detectors' contact hooks, and walking, waking, saving and dying in the real 2D physics on
// dug ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/terrain/DestructibleTerrain.h"
#include "game/minigames/dig/DigEscape.h"
#include "game/minigames/dig/DigWalker.h"
#include "game/sequences/Sequencer.h"

using namespace InGame;
using namespace Engine;

namespace {

constexpr int GROUND = 3, CHARACTERS = 8, DEADLY = 9, GOAL = 10;
constexpr uint32_t WATCHED = (1u << CHARACTERS) | (1u << DEADLY) | (1u << GOAL);

// Counts the sequence starts (a death's sequence).
struct CountingStep : Halvorn::Sequences::Detail::SequenceStep {
    int* runs = nullptr;
    void ExcecuteStep() override {
        ++*runs;
        EndStep();
    }
};

class DigEscapeTest : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    GameObject* goal = nullptr;
    DigObjectManager* manager = nullptr;
    DigAnswer* answer = nullptr;
    TextLabel* label = nullptr;
    std::vector<bool> submissions;
    int deathSequences = 0;

    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // A character with a body, a round solid collider, a detector of the watched layers, a
    // walker and a death sequence on an object of its own (the character is switched off first).
    DigObject* Character(const std::string& name, Vec2 at, bool awake = true) {
        ConstructionScope scope(world);  // fields first, then Awake, as a scene file does
        auto* g = GameObject::Create(name);
        g->SetLayer(CHARACTERS);
        g->transform().SetPosition(at);
        g->AddComponent<Rigidbody2D>();
        g->AddComponent<CircleCollider2D>()->radius = 0.2f;
        auto* detector = g->AddComponent<CollisionDetector2D>();
        detector->useLayerFilter = true;
        detector->filterLayers = WATCHED;
        auto* walker = g->AddComponent<DigWalker>();
        walker->turnLayers = (1u << GROUND) | (1u << CHARACTERS);
        auto* d = g->AddComponent<DigObject>();
        d->detector = detector;
        d->characterController = walker;
        d->canInteract = awake;
        d->customRendererObject = g;
        g->AddComponent<SpriteRenderer>();
        d->customEnabledMaterial = std::make_shared<Material>(Color{1, 1, 1, 1});
        d->customDisabledMaterial = std::make_shared<Material>(Color{0.4f, 0.4f, 0.8f, 1});
        auto* fx = GameObject::Create(name + " death");
        auto* sequencer = fx->AddComponent<Halvorn::Sequences::Detail::Sequencer>();
        auto* step = fx->AddComponent<CountingStep>();
        step->runs = &deathSequences;
        sequencer->steps.emplace_back(step);
        d->sequencer = sequencer;
        return d;
    }
    // The manager, the answer and the label over the characters made so far.
    void Level(const std::vector<DigObject*>& characters, int required, bool withGoal = true) {
        ConstructionScope scope(world);
        if (withGoal && !goal) goal = Zone("goal", GOAL, {100, 100});
        auto* g = GameObject::Create("dig");
        manager = g->AddComponent<DigObjectManager>();
        for (auto* c : characters) manager->digObjects.emplace_back(c);
        if (withGoal) manager->correctTarget = goal;
        answer = g->AddComponent<DigAnswer>();
        answer->digManager = manager;
        answer->minCorrectDigObjects = required;
        answer->OnAnswerSubmitted.Add(this, "count", [this](PuzzleAnswer* a) { submissions.push_back(a->Completed()); });
        auto* text = GameObject::Create("progress");
        label = text->AddComponent<TextLabel>();
        auto* progress = text->AddComponent<DigMiniGameProgressText>();
        progress->manager = manager;
        progress->answer = answer;
    }
    GameObject* Zone(const std::string& name, int layer, Vec2 at, Vec2 size = {0.6f, 0.6f}) {
        auto* g = GameObject::Create(name);
        g->SetLayer(layer);
        g->transform().SetPosition(at);
        auto* box = g->AddComponent<BoxCollider2D>();
        box->size = size;
        box->isTrigger = true;
        return g;
    }
    // What the detector of `who` reports when `other` enters it.
    static void Touch(DigObject* who, GameObject* other) {
        who->detector->OnTriggerEnter2D({other->GetComponent<Collider2D>(), nullptr, other});
    }
};

}  // namespace

TEST_F(DigEscapeTest, CountsDeathsAndSavesAndJudgesWhenTooFewAreLeft) {
    struct Case {
        const char* what;
        int characters, required;
        std::vector<char> events;  // 'd' a death, 's' a save, in turn from the first character
        int saved, alive;
        std::vector<bool> submissions;
        const char* label;
    };
    const Case cases[] = {
        {"nothing yet", 3, 3, {}, 0, 3, {}, "0/3"},
        {"three of five die: too few left", 5, 3, {'d', 'd', 'd'}, 0, 2, {false}, "0/3"},
        {"a fourth death is wrong again", 5, 3, {'d', 'd', 'd', 'd'}, 0, 1, {false, false}, "0/3"},
        {"the saved still count as alive", 3, 2, {'s', 'd'}, 1, 2, {}, "1/2"},
        {"enough saved wins at once", 4, 2, {'s', 'd', 's'}, 2, 3, {true}, "2/2"},
        {"the last chance lost", 3, 2, {'s', 'd', 'd'}, 1, 1, {false}, "1/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        submissions.clear();
        deathSequences = 0;
        goal = nullptr;
        auto* deadly = Zone("spikes", DEADLY, {50, 50});
        std::vector<DigObject*> characters;
        for (int i = 0; i < c.characters; ++i) characters.push_back(Character("c" + std::to_string(i), {10.0f * i, 40}));
        Level(characters, c.required);
        world.Step(1);
        EXPECT_EQ(label->text, std::string("0/") + std::to_string(c.required)) << "the label at start";
        size_t next = 0;
        for (char e : c.events) Touch(characters[next++], e == 'd' ? deadly : goal);
        EXPECT_EQ(manager->CorrectDigObjects, c.saved);
        EXPECT_EQ(manager->CurrentDigObjectsAlive, c.alive);
        EXPECT_EQ(manager->DigObjectsCount, c.characters);
        EXPECT_EQ(submissions, c.submissions);
        EXPECT_EQ(label->text, c.label);
        int deaths = static_cast<int>(std::count(c.events.begin(), c.events.end(), 'd'));
        EXPECT_EQ(deathSequences, deaths) << "every death plays its sequence";
        for (size_t i = 0; i < c.events.size(); ++i)
            EXPECT_EQ(characters[i]->gameObject().activeSelf(), c.events[i] == 's') << "the dead are switched off";
        EXPECT_FLOAT_EQ(answer->NormalizedProgress(), c.saved >= c.required ? 1.0f : 0.0f);
        for (auto* o : world.FindObjectsOfType<Transform>(true))
            if (!o->parent()) world.Destroy(&o->gameObject());
        world.Step(1);
    }
}

TEST_F(DigEscapeTest, ACharacterCountsOnceAndAWokenOneJoinsTheWalk) {
    auto* a = Character("a", {0, 10});
    auto* b = Character("b", {5, 10}, false);
    auto* c = Character("c", {9, 10}, false);
    Level({a, b, c}, 2);
    world.Step(1);

    // Dormant: a trigger frozen in place, its walker off and its dormant look.
    auto* bBody = b->GetComponent<Rigidbody2D>();
    EXPECT_TRUE(b->GetComponent<Collider2D>()->isTrigger);
    EXPECT_TRUE(bBody->freezePositionX && bBody->freezePositionY);
    EXPECT_FALSE(bBody->freezeRotation);
    EXPECT_FALSE(b->characterController->enabled());
    EXPECT_EQ(b->GetComponent<SpriteRenderer>()->color, b->customDisabledMaterial->color);
    EXPECT_FALSE(a->GetComponent<Collider2D>()->isTrigger);
    EXPECT_TRUE(a->GetComponent<Rigidbody2D>()->freezeRotation);

    // A dormant one entering a dormant one's detector is woken, whatever the detecting one is.
    Touch(c, &b->gameObject());
    EXPECT_TRUE(b->CanInteract());
    EXPECT_FALSE(b->GetComponent<Collider2D>()->isTrigger);
    EXPECT_FALSE(bBody->freezePositionX || bBody->freezePositionY);
    EXPECT_TRUE(b->characterController->enabled());
    EXPECT_EQ(b->GetComponent<SpriteRenderer>()->color, b->customEnabledMaterial->color);
    EXPECT_FALSE(c->CanInteract()) << "the detecting one stays as it was";
    // An awake one entering is neither woken again nor deadly.
    Touch(a, &b->gameObject());
    EXPECT_EQ(manager->CurrentDigObjectsAlive, 3);
    EXPECT_TRUE(a->gameObject().activeSelf());

    // Saved once: a second arrival at the goal is not counted again, and the walker stops.
    Touch(a, goal);
    Touch(a, goal);
    EXPECT_EQ(manager->CorrectDigObjects, 1);
    EXPECT_FALSE(a->characterController->enabled());
    EXPECT_TRUE(submissions.empty());
    Touch(b, goal);
    EXPECT_EQ(submissions, std::vector<bool>{true});
    EXPECT_EQ(label->text, "2/2");
}

TEST_F(DigEscapeTest, ALevelWithoutAGoalSaysSoAndCanOnlyBeLost) {
    auto* a = Character("a", {0, 10});
    auto* b = Character("b", {5, 10});
    auto* deadly = Zone("spikes", DEADLY, {50, 50});
    Level({a, b}, 1, false);
    world.Step(1);
    EXPECT_TRUE(log.Contains(LogLevel::error, "no goal is set")) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
    Touch(a, deadly);
    Touch(b, deadly);
    EXPECT_EQ(submissions, std::vector<bool>{false}) << "the level is lost once none are left";
    EXPECT_EQ(label->text, "0/1");
}

TEST_F(DigEscapeTest, NobodyRequiredIsDoneAtTheFirstUpdateWithoutDividingByNothing) {
    auto* a = Character("a", {0, 10});
    Level({a}, 0);
    world.Step(1);
    Touch(a, goal);
    EXPECT_EQ(submissions, std::vector<bool>{true});
    EXPECT_FLOAT_EQ(answer->NormalizedProgress(), 1.0f);
    EXPECT_EQ(label->text, "1/0");
}

// The real thing on dug ground: three walkers on a ledge of diggable ground between two walls,
// a sleeper in the ground below, spikes under the left half and the goal under the right. A
// shaft dug down to the goal drops the walkers past the sleeper, which wakes and follows.
TEST_F(DigEscapeTest, WalkersDropDownADugShaftWakeTheSleeperAndReachTheGoal) {
    TerrainBlock* ground;
    {
        ConstructionScope scope(world);
        auto* g = GameObject::Create("ground");
        g->SetLayer(GROUND);
        ground = g->AddComponent<TerrainBlock>();
        ground->points = {{-3, -3}, {3, -3}, {3, 0}, {-3, 0}};
        for (float x : {-3.2f, 3.2f}) {
            auto* wall = GameObject::Create("wall");
            wall->SetLayer(GROUND);
            wall->transform().SetPosition({x, 0});
            wall->AddComponent<BoxCollider2D>()->size = {0.4f, 10};
        }
        auto* floor = GameObject::Create("floor");
        floor->SetLayer(GROUND);
        floor->transform().SetPosition({0, -3.6f});
        floor->AddComponent<BoxCollider2D>()->size = {8, 0.4f};
    }
    goal = Zone("goal", GOAL, {2, -2.6f}, {0.8f, 0.6f});
    Zone("spikes", DEADLY, {-2, -2.8f}, {1.5f, 0.4f});
    std::vector<DigObject*> walkers;
    for (int i = 0; i < 3; ++i) walkers.push_back(Character("w" + std::to_string(i), {-2.5f + 0.6f * i, 0.25f}));
    auto* sleeper = Character("sleeper", {2, -1.5f}, false);
    walkers.push_back(sleeper);
    Level(walkers, 4);
    world.StepSeconds(0.5);
    EXPECT_TRUE(sleeper->gameObject().activeSelf()) << "the sleeper in the ground is not killed by it";
    world.StepSeconds(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(walkers[i]->transform().position().y, 0.1f) << walkers[i]->gameObject().name << " walks on the ground";
    EXPECT_NEAR(sleeper->transform().position().y, -1.5f, 1e-4f) << "the sleeper is held where it lies";

    for (float y = 0.3f; y > -2.7f; y -= 0.1f) ground->Dig({2, y, 0}, 0.45f, 20);
    world.StepSeconds(12);
    EXPECT_EQ(manager->CorrectDigObjects, 4) << "all three walkers and the woken sleeper";
    EXPECT_EQ(manager->CurrentDigObjectsAlive, 4);
    EXPECT_EQ(submissions, std::vector<bool>{true});
    EXPECT_TRUE(sleeper->CanInteract());
}

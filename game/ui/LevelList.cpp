/*
 * Builds the replay list once at start. Build walks the story's chapters, hubs and levels into
 * levels_, hands their titles to the application in the same order, and makes one entry per level
 * from the template. Index i ties the parts together: levels_[i], entries_[i] and the
 * application's levelHashList[i] are read as the same level, so a change of order in one has to
 * reach the others. A click goes from the entry's button to Play, which starts the replay, stores
 * the mark and loads the hub. A language change runs Relabel alone and keeps the entries.
 */
#include "game/ui/LevelList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/GameApplication.h"
#include "game/localization/LocalizationManager.h"
#include "game/scenes/GameSceneManager.h"
#include "game/story/ProgressionManager.h"

namespace UI {

// Build sets menu and level on each entry's button; while menu refers to nothing, a click does
// nothing.
void ReplayLevelButton::OnSubmit() {
    if (auto* m = menu.Get()) m->Play(level);
}

// The ids count from 0, as Build makes them, so chapter 0, hub 1, level 2 looks up
// "LEVEL_0_1_2_TITLE". Without a translation the script's own title is used. The story is not
// checked here: when Build finds none, entries_ stays empty and Relabel has no title to ask for.
std::string LevelListMenu::Title(Data::LevelId level) const {
    const std::string id = "LEVEL_" + std::to_string(level.chapter) + "_" + std::to_string(level.hub) + "_" +
                           std::to_string(level.level) + "_TITLE";
    if (localizationManager && localizationManager->HasText(id)) return localizationManager->GetLocalizedTextWithId(id);
    return progressionManager->storyScript->LevelAt(level).levelTitle;
}

void LevelListMenu::Start() {
    Build();
    if (localizationManager) {
        localizationManager->OnLocalizationChanged.Add(this, &LevelListMenu::Relabel);
        // Remembers the manager that was subscribed to, so OnDestroy removes the handler from that
        // one, or skips it if it is gone.
        subscribed_ = localizationManager;
    }
}

void LevelListMenu::OnDestroy() {
    if (auto* m = subscribed_.Get()) m->OnLocalizationChanged.Remove(this, &LevelListMenu::Relabel);
}

void LevelListMenu::Build() {
    if (!progressionManager || !progressionManager->storyScript) {
        Engine::Log::Error("LevelListMenu on '" + gameObject().name + "' has no story to list.");
        return;
    }
    if (!entryTemplate) {
        Engine::Log::Error("LevelListMenu on '" + gameObject().name + "' has no \"entryTemplate\".");
        return;
    }
    const auto& story = *progressionManager->storyScript;
    std::vector<std::string> titles;
    for (int c = 0; c < story.Count(); ++c) {
        for (int h = 0; h < story[c].Count(); ++h) {
            for (int l = 0; l < story[c][h].Count(); ++l) {
                levels_.push_back({c, h, l});
                titles.push_back(story[c][h].levels[static_cast<size_t>(l)].levelTitle);
            }
        }
    }
    // The application's level list is the story's, its played marks read from the save.
    auto* app = Korvane::GameApplication::Instance();
    if (app) {
        app->LoadSavedLevels();
        // titles was filled in the same loop as levels_; the lookups by i in levelHashList, below
        // and in Play, depend on that shared order.
        app->GenerateLevelList(titles);
    }
    const int cols = std::max(1, columns);
    // Rounds up so a part-filled last row counts: 7 levels in 2 columns give (7 + 1) / 2 = 4 rows.
    // The minimum of one column keeps the division from a zero divisor.
    const int rows = (static_cast<int>(levels_.size()) + cols - 1) / cols;
    // A longer story packs its rows closer, so every level stays on the card.
    Engine::Vec2 cell = cellSize;
    if (auto* own = GetComponent<Engine::UI::RectTransform>(); own && rows > 0) {
        const float height = own->rect().height;
        // Rows only shrink, never grow: 10 rows in a height of 600 get 60 instead of 78, while 4
        // rows keep 78.
        if (height > 0) cell.y = std::min(cell.y, height / static_cast<float>(rows));
    }
    for (size_t i = 0; i < levels_.size(); ++i) {
        Engine::GameObject* entry = Engine::Instantiate(entryTemplate, &transform());
        if (!entry) return;
        entry->SetActive(true);
        entry->name = "Level " + std::to_string(i + 1);
        const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        if (auto* rect = entry->GetComponent<Engine::UI::RectTransform>()) {
            rect->sizeDelta = {cell.x, cell.y * 0.92f};
            // Centres the grid on the anchor. Two columns 320 wide sit at -160 and 160; four rows
            // of 78 run from 117 for row 0 down to -117 for row 3.
            rect->anchoredPosition = {(static_cast<float>(col) - (cols - 1) / 2.0f) * cell.x,
                                      ((rows - 1) / 2.0f - static_cast<float>(row)) * cell.y};
        }
        if (auto* button = entry->GetComponent<ReplayLevelButton>()) {
            button->level = levels_[i];
            button->menu = this;
        }
        if (Engine::Transform* played = entry->transform().Find("Played")) {
            played->gameObject().SetActive(app && app->savedLevelHashes.count(app->levelHashList[i]) > 0);
        }
        entries_.emplace_back(entry);
    }
    Relabel();
}

// Writes the texts in place, so it serves both the first labelling and a language change. An entry
// that is gone or has no "Label" is skipped, and the others keep their numbers, which come from
// the index.
void LevelListMenu::Relabel() {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Engine::GameObject* entry = entries_[i].Get();
        Engine::Transform* label = entry ? entry->transform().Find("Label") : nullptr;
        if (auto* text = label ? label->gameObject().GetComponent<Engine::UI::Text>() : nullptr) {
            text->text = std::to_string(i + 1) + ". " + Title(levels_[i]);
        }
    }
}

void LevelListMenu::Play(Data::LevelId level) {
    if (leaving_ || !progressionManager || !sceneManager) return;
    // A refused replay returns before leaving_ is set, so nothing is marked and another entry can
    // still be picked. Once accepted, leaving_ makes further clicks do nothing.
    if (!progressionManager->ReplayFrom(level)) return;
    leaving_ = true;
    if (auto* app = Korvane::GameApplication::Instance(); app && app->levelList) {
        for (size_t i = 0; i < levels_.size(); ++i) {
            // The mark is stored when the replay begins, not when the level is finished, and is
            // saved before the hub is loaded.
            if (levels_[i] == level) app->savedLevelHashes.insert(app->levelHashList[i]);
        }
        app->SaveData();
    }
    sceneManager->LoadCurrentHUB();
}

}  // namespace UI

INKSTORY_COMPONENT(UI::ReplayLevelButton, "ReplayLevelButton") { type.Base<UI::ButtonBase>(); }

INKSTORY_COMPONENT(UI::LevelListMenu, "LevelListMenu") {
    using UI::LevelListMenu;
    type.Field("entryTemplate", &LevelListMenu::entryTemplate)
        .Field("columns", &LevelListMenu::columns)
        .Field("cellSize", &LevelListMenu::cellSize)
        .Inject("progressionManager", &LevelListMenu::progressionManager)
        .Inject("sceneManager", &LevelListMenu::sceneManager)
        .Inject("localizationManager", &LevelListMenu::localizationManager);
}

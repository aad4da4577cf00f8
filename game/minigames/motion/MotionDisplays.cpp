/*
 * Refreshes small on-screen displays in LateUpdate, each recomputed from the state it reads that
 * frame. Only the turning picture carries a value between frames, its last position, so its step
 * is measured from one LateUpdate to the next. Both icon rows share one helper and differ only in
 * the count they pass.
 */
#include "game/minigames/motion/MotionDisplays.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/motion/DrawPlatforms.h"

namespace InGame {

using namespace Engine;

void PolylineThrough::Awake() {
    if (!line) line = GetComponent<PolylineRenderer>();
}

void PolylineThrough::LateUpdate() {
    PolylineRenderer* l = line.Get();
    if (!l) return;
    l->points.clear();
    for (const auto& p : points) {
        if (p) l->points.push_back(p->position());
    }
}

// A count of zero or less hides the whole row, and one beyond its size shows it all. An empty slot
// still uses up its index.
void ShowFirstIcons(const std::vector<Ref<GameObject>>& icons, int count) {
    for (size_t i = 0; i < icons.size(); ++i) {
        GameObject* icon = icons[i].Get();
        bool show = static_cast<int>(i) < count;
        if (icon && icon->activeSelf() != show) icon->SetActive(show);
    }
}

int TriesLeftIcons::Left() const {
    if (!puzzle) return 0;
    // With 2 wrong answers accepted, this gives 3 at the start and 0 after the third mistake.
    return std::max(puzzle->acceptedWrongCount + 1 - puzzle->wrongCount, 0);
}

void TriesLeftIcons::LateUpdate() { ShowFirstIcons(icons, Left()); }

void FaceTravelDirection::Start() { last_ = transform().position(); }

void FaceTravelDirection::LateUpdate() {
    Vec3 now = transform().position();
    Vec3 step = now - last_;
    last_ = now;
    Transform* p = picture.Get();
    // At rest the angle is kept; atan2(0, 0) would otherwise swing the picture to -90.
    if (!p || step.xy().Length() < 1e-4f) return;
    float want = std::atan2(step.y, step.x) * 180.0f / 3.14159265f - 90.0f;
    float have = p->eulerAngles().z;
    // Takes the short way round: from 170 to -90 the difference is -260, which becomes +100. At
    // 540 degrees a second and a 1/60 s frame, 9 of those are turned now.
    float delta = std::remainder(want - have, 360.0f);
    float most = turnSpeed * world().time().deltaTime;
    p->SetEulerAngles({0, 0, have + std::clamp(delta, -most, most)});
}

void DepthView::LateUpdate() {
    Transform* from = source ? source.Get() : transform().parent();
    if (!from) return;
    // A source at (1, 2, 4) with depthScale 0.5 is shown at x 1, y 4.
    Vec3 shown = Shown(from->position(), depthScale);
    transform().SetPosition({shown.x, shown.y, transform().position().z});
}

void LinesLeftIcons::LateUpdate() { ShowFirstIcons(icons, answer ? answer->LinesLeft() : 0); }

}  // namespace InGame

INKSTORY_COMPONENT(InGame::PolylineThrough, "PolylineThrough") {
    type.Field("points", &InGame::PolylineThrough::points).Field("line", &InGame::PolylineThrough::line);
}

INKSTORY_COMPONENT(InGame::TriesLeftIcons, "TriesLeftIcons") {
    type.Field("puzzle", &InGame::TriesLeftIcons::puzzle).Field("icons", &InGame::TriesLeftIcons::icons);
}

INKSTORY_COMPONENT(InGame::LinesLeftIcons, "LinesLeftIcons") {
    type.Field("answer", &InGame::LinesLeftIcons::answer).Field("icons", &InGame::LinesLeftIcons::icons);
}

INKSTORY_COMPONENT(InGame::FaceTravelDirection, "FaceTravelDirection") {
    type.Field("picture", &InGame::FaceTravelDirection::picture).Field("turnSpeed", &InGame::FaceTravelDirection::turnSpeed);
}

INKSTORY_COMPONENT(InGame::DepthView, "DepthView") {
    type.Field("source", &InGame::DepthView::source).Field("depthScale", &InGame::DepthView::depthScale);
}

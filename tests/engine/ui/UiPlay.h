#pragma once
// A World with scripted input and builders for canvases and buttons. The screen is 720x1280,
// the canvases' reference resolution, so canvas units are pixels and (0, 0) of a centred
// element is the screen's centre.
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/input/PlayFixture.h"

namespace UiTest {

using namespace Engine;
using namespace Engine::UI;

class UiPlay : public InputTest::PlayFixture {
protected:
    Canvas* MakeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<RectTransform>();
        auto* c = g->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }
    // An element centred at `position` (canvas units from the parent's centre).
    RectTransform* MakeElement(Component& parent, const char* name, Vec2 position, Vec2 size) {
        GameObject* g = GameObject::Create(name, &parent.transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return rt;
    }
    // A button with an image; its clicks count into `clicks`.
    Button* MakeButton(Component& parent, const char* name, Vec2 position, Vec2 size, int& clicks) {
        RectTransform* rt = MakeElement(parent, name, position, size);
        rt->gameObject().AddComponent<Image>()->sprite = "ui/button.svg";
        auto* b = rt->gameObject().AddComponent<Button>();
        b->onClick.AddListener(&clicks, "count", [&clicks] { ++clicks; });
        return b;
    }
    static Vec2 Screen(Vec2 canvasPoint) { return {360 + canvasPoint.x, 640 + canvasPoint.y}; }
};

}  // namespace UiTest

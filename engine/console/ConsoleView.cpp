/*
 * Runs a Dear ImGui context of its own inside a render overlay and draws the result with
 * DrawSurface. Each overlay call makes that context current, feeds it input, builds the window,
 * replays ImGui's triangles and then restores the context that was current before. Commands typed
 * or clicked go to the DeveloperConsole, whose lines are read afresh each time. Text comes from
 * one copy of the font atlas, recoloured once for each colour used and then cached.
 */
#include "engine/console/ConsoleView.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/console/DeveloperConsole.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/DrawSurface.h"
#include "engine/render/Picture.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

namespace {

// Drawn over everything else the game overlays.
constexpr int CONSOLE_OVERLAY_ORDER = 1000;

Color ColorOf(ImU32 c) {
    // The shifts come from ImGui's own macros because its packed byte order can be configured.
    return {static_cast<float>((c >> IM_COL32_R_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((c >> IM_COL32_G_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((c >> IM_COL32_B_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f};
}

}  // namespace

// The overlay callback holds this object's address, so it must stay in one place; ConsoleView
// keeps it on the heap. The console is held by reference and must stay valid while the overlay is
// registered.
struct ConsoleView::State {
    DeveloperConsole& console;
    ImGuiContext* context = nullptr;
    int overlay = 0;
    World* world = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<uint8_t> atlasAlpha;
    std::unordered_map<ImU32, Picture> tinted;  // the font atlas in each text colour used
    std::string input;
    bool scrollToEnd = true;
    // The line count at the last build; a different count makes the list scroll to its end.
    size_t linesSeen = 0;

    explicit State(DeveloperConsole& c) : console(c) {
        // The current context is global to ImGui, so it is saved here and put back below for
        // whoever else uses the library.
        ImGuiContext* previous = ImGui::GetCurrentContext();
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        // Null names keep ImGui from writing its settings and log files to the working directory.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.FontGlobalScale = 1.6f;  // a phone-sized screen of 720 pixels
        unsigned char* pixels = nullptr;
        // This call also builds the atlas, which must happen before the first NewFrame. The pixels
        // belong to ImGui, hence the copy.
        io.Fonts->GetTexDataAsAlpha8(&pixels, &atlasWidth, &atlasHeight);
        atlasAlpha.assign(pixels, pixels + static_cast<size_t>(atlasWidth) * atlasHeight);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
        ImGuiStyle& style = ImGui::GetStyle();
        ImGui::StyleColorsDark(&style);
        // One colour per triangle: the software renderer fills polygons, it does not blend
        // vertex colours.
        style.AntiAliasedLines = style.AntiAliasedFill = style.AntiAliasedLinesUseTex = false;
        style.WindowRounding = style.FrameRounding = style.ScrollbarRounding = style.GrabRounding = 0;
        // These values are indices into io.KeysDown, and FeedInput must write the same ones.
        io.KeyMap[ImGuiKey_Backspace] = 1;
        io.KeyMap[ImGuiKey_Enter] = 2;
        io.KeyMap[ImGuiKey_LeftArrow] = 3;
        io.KeyMap[ImGuiKey_RightArrow] = 4;
        ImGui::SetCurrentContext(previous);
        world = &console.world();
        // Registered last, when everything that Frame uses is ready.
        overlay = RenderSystem::Of(*world).AddOverlay(CONSOLE_OVERLAY_ORDER, [this](DrawSurface& s) { Frame(s); });
    }

    ~State() {
        // The overlay goes before the context, so no frame can run on a destroyed one. The render
        // system is looked up again and may be absent by now.
        if (auto* render = world ? world->FindSubsystem<RenderSystem>() : nullptr) render->RemoveOverlay(overlay);
        ImGui::DestroyContext(context);
    }

    // Returns the whole atlas in one colour. Each new colour, alpha included, costs a full picture
    // that stays until the view is destroyed. The reference survives later insertions, as
    // unordered_map does not move its elements.
    const Picture& Tinted(ImU32 color) {
        auto it = tinted.find(color);
        if (it != tinted.end()) return it->second;
        Picture p = Picture::Create(atlasWidth, atlasHeight);
        const Color c = ColorOf(color);
        std::vector<Color> colors(atlasAlpha.size());
        // Picture rows run bottom first; the atlas's top first.
        for (int y = 0; y < atlasHeight; ++y) {
            for (int x = 0; x < atlasWidth; ++x) {
                const float a = atlasAlpha[static_cast<size_t>(y) * atlasWidth + x] / 255.0f;
                // Atlas coverage scales the colour's alpha: a text alpha of 0.5 at half coverage
                // gives 0.25. In a 64-row atlas, row 0 is written to row 63.
                colors[static_cast<size_t>(atlasHeight - 1 - y) * atlasWidth + x] = {c.r, c.g, c.b, c.a * a};
            }
        }
        p.SetPixels(colors);
        return tinted.emplace(color, std::move(p)).first->second;
    }

    // Must run with the console's context current and before NewFrame, which reads these fields.
    void FeedInput(const DrawSurface& surface) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(static_cast<float>(surface.Width()), static_cast<float>(surface.Height()));
        // ImGui requires a time step above zero. Unscaled time keeps the cursor and key repeat
        // going while the game's time is slowed or stopped.
        io.DeltaTime = std::max(1e-4f, world->time().unscaledDeltaTime);
        auto* input = world->FindSubsystem<Input>();
        if (!input) return;
        // The console's field types with Space and Enter: no keyboard finger beside it.
        input->keyboardFinger().KeepOff(world->time().frameCount);
        Vec2 p = input->mousePosition();
        bool down = input->GetMouseButton(0);
        // A touch overrides the mouse, and the first finger acts as the left button.
        if (input->touchCount() > 0) {
            p = input->GetTouch(0).position;
            down = true;
        }
        // The engine's y grows upwards and ImGui's downwards: on a 720-pixel surface, 700 becomes
        // 20.
        io.MousePos = ImVec2(p.x, static_cast<float>(surface.Height()) - p.y);
        io.MouseDown[0] = down;
        const bool shift = input->GetKey(KeyCode::leftShift) || input->GetKey(KeyCode::rightShift);
        // The loop relies on the key codes from a to z being consecutive. Letters are entered in
        // lower case whatever shift does.
        for (int k = static_cast<int>(KeyCode::a); k <= static_cast<int>(KeyCode::z); ++k) {
            if (input->GetKeyDown(static_cast<KeyCode>(k))) io.AddInputCharacter('a' + (k - static_cast<int>(KeyCode::a)));
        }
        for (int k = static_cast<int>(KeyCode::alpha0); k <= static_cast<int>(KeyCode::alpha9); ++k) {
            if (input->GetKeyDown(static_cast<KeyCode>(k))) io.AddInputCharacter('0' + (k - static_cast<int>(KeyCode::alpha0)));
        }
        if (input->GetKeyDown(KeyCode::space)) io.AddInputCharacter(' ');
        if (input->GetKeyDown(KeyCode::minus)) io.AddInputCharacter(shift ? '_' : '-');
        if (input->GetKeyDown(KeyCode::period)) io.AddInputCharacter('.');
        // ImGui derives presses and repeats from the held state, so these are set every frame
        // rather than only on a press.
        io.KeysDown[1] = input->GetKey(KeyCode::backspace);
        io.KeysDown[2] = input->GetKey(KeyCode::enter);
        io.KeysDown[3] = input->GetKey(KeyCode::leftArrow);
        io.KeysDown[4] = input->GetKey(KeyCode::rightArrow);
    }

    void Build(float width, float height) {
        const bool small = console.viewSize() == DeveloperConsole::ViewSize::small;
        const float h = small ? height * 0.32f : height * 0.75f;
        // Anchored to the bottom edge and set again every frame, so it follows a change of surface
        // or view size. At a height of 720 the small view takes about 230 pixels and the other
        // 540.
        ImGui::SetNextWindowPos(ImVec2(0, height - h), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(width, h), ImGuiCond_Always);
        bool open = true;
        ImGui::Begin("Console", &open, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
        if (console.showButtons) {
            float rowWidth = 0;
            std::vector<const DeveloperConsole::Command*> buttons;
            for (const auto& c : console.commands()) {
                // Only commands that can run without arguments get a button, since a click
                // supplies none.
                if (c.minArguments != 0) continue;
                buttons.push_back(&c);
                rowWidth += ImGui::CalcTextSize(c.name.c_str()).x + ImGui::GetStyle().FramePadding.x * 2 +
                            ImGui::GetStyle().ItemSpacing.x;
            }
            // The max keeps a row wider than the window from starting left of the normal margin.
            if (console.buttonsRightAligned) ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowWidth() - rowWidth));
            std::string pressed;
            for (size_t i = 0; i < buttons.size(); ++i) {
                if (i > 0) ImGui::SameLine();
                if (ImGui::Button(buttons[i]->name.c_str())) pressed = buttons[i]->name;
                if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", buttons[i]->help.c_str());
            }
            // Runs after the loop, because `buttons` points into the console's command list and a
            // command that changed that list would leave the pointers dangling.
            if (!pressed.empty()) console.Execute(pressed);
        }
        const float inputHeight = ImGui::GetFrameHeightWithSpacing();
        // A negative height leaves that much room at the bottom, here for the input field.
        ImGui::BeginChild("lines", ImVec2(0, -inputHeight), false);
        for (const auto& line : console.lines()) ImGui::TextUnformatted(line.c_str());
        // Scrolling only when the count changes lets the user read back through older lines in
        // between.
        if (console.lines().size() != linesSeen) {
            linesSeen = console.lines().size();
            ImGui::SetScrollHereY(1.0f);
        }
        ImGui::EndChild();
        ImGui::SetNextItemWidth(-1);
        // With this flag the call returns true on Enter, not on every edit.
        if (ImGui::InputText("##command", &input, ImGuiInputTextFlags_EnterReturnsTrue)) {
            if (!input.empty()) console.Execute(input);
            input.clear();
            // Enter takes the focus away from the field; -1 means the previous widget, so the next
            // command can be typed at once.
            ImGui::SetKeyboardFocusHere(-1);
        }
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere(-1);
        ImGui::End();
        // Closing waits until End has balanced Begin.
        if (!open) console.Close();
    }

    void Draw(DrawSurface& surface, const ImDrawData& data) {
        const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
        for (int l = 0; l < data.CmdListsCount; ++l) {
            const ImDrawList& list = *data.CmdLists[l];
            const ImDrawVert* v = list.VtxBuffer.Data;
            const ImDrawIdx* idx = list.IdxBuffer.Data;
            for (const ImDrawCmd& cmd : list.CmdBuffer) {
                if (cmd.UserCallback) continue;
                surface.PushState();
                // ImGui gives two corners, the surface takes position and size: (10, 20, 110, 70)
                // becomes 10, 20, 100, 50.
                surface.ClipRect({cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z - cmd.ClipRect.x, cmd.ClipRect.w - cmd.ClipRect.y});
                for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                    const ImDrawVert& a = v[cmd.VtxOffset + idx[cmd.IdxOffset + i]];
                    const ImDrawVert& b = v[cmd.VtxOffset + idx[cmd.IdxOffset + i + 1]];
                    const ImDrawVert& c = v[cmd.VtxOffset + idx[cmd.IdxOffset + i + 2]];
                    // ImGui points untextured shapes at a white pixel in the atlas, which tells
                    // them from glyphs.
                    const bool solid = a.uv.x == white.x && a.uv.y == white.y && b.uv.x == white.x && c.uv.x == white.x;
                    if (solid) {
                        const Vec2 points[3] = {{a.pos.x, a.pos.y}, {b.pos.x, b.pos.y}, {c.pos.x, c.pos.y}};
                        surface.FillPolygon(points, ColorOf(a.col));
                        continue;
                    }
                    // A glyph: two triangles of one quad, a to c its corners.
                    i += 3;
                    const float w = c.pos.x - a.pos.x, h = c.pos.y - a.pos.y;
                    const float uw = (c.uv.x - a.uv.x) * static_cast<float>(atlasWidth);
                    const float uh = (c.uv.y - a.uv.y) * static_cast<float>(atlasHeight);
                    if (w <= 0 || h <= 0 || uw <= 0 || uh <= 0) continue;
                    const float sx = w / uw, sy = h / uh;
                    // Maps the whole atlas so that this glyph lands on its quad. At scale 1.6, a
                    // glyph at atlas x 50 and screen x 100 needs an offset of 100 - 80 = 20.
                    const Affine2D place{sx, 0, 0, sy, a.pos.x - a.uv.x * atlasWidth * sx, a.pos.y - a.uv.y * atlasHeight * sy};
                    surface.PushState();
                    // Without this clip every other glyph of the atlas would be drawn around the
                    // wanted one.
                    surface.ClipRect({a.pos.x, a.pos.y, w, h});
                    surface.DrawPicture(Tinted(a.col), place, 1.0f, SampleFilter::nearest);
                    surface.PopState();
                }
                surface.PopState();
            }
        }
    }

    void Frame(DrawSurface& surface) {
        // Returns before the context is switched, so there is nothing to restore.
        if (!console.isOpen() || !console.isActiveAndEnabled()) return;
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(context);
        FeedInput(surface);
        ImGui::NewFrame();
        Build(static_cast<float>(surface.Width()), static_cast<float>(surface.Height()));
        ImGui::Render();
        // The draw data stays valid only until the next NewFrame, so it is drawn right away.
        if (const ImDrawData* data = ImGui::GetDrawData()) Draw(surface, *data);
        ImGui::SetCurrentContext(previous);
    }
};

ConsoleView::ConsoleView(DeveloperConsole& console) : state_(std::make_unique<State>(console)) {}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
ConsoleView::~ConsoleView() = default;

}  // namespace Engine

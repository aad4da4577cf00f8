/*
 * Holds input events by frame number and plays them into the frame's event list, with a text form
 * that can be written out and read back. Every event enters through At, which files it twice: in
 * pending_, which Poll empties as frames pass, and in all_, which stays complete and sorted for
 * LastFrame and ToText. Parse builds a script line by line through the same calls.
 * RecordingBackend wraps another backend and copies what it delivers into such a script.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace Engine {

// Calls may come in any frame order. upper_bound puts the new entry behind those of the same
// frame, so events of one frame stay in the order they were added: with entries at 3, 5 and 5, a
// new 5 goes last and a new 4 goes right after the 3.
ScriptedInput& ScriptedInput::At(uint64_t frame, const InputEvent& event) {
    pending_.emplace(frame, event);
    auto after = std::upper_bound(all_.begin(), all_.end(), frame,
                                  [](uint64_t f, const Entry& e) { return f < e.frame; });
    all_.insert(after, Entry{frame, event});
    return *this;
}

ScriptedInput& ScriptedInput::TouchDown(uint64_t frame, int64_t id, Vec2 p) {
    return At(frame, InputEvent::Touch(InputEventKind::touchDown, id, p));
}
ScriptedInput& ScriptedInput::TouchMove(uint64_t frame, int64_t id, Vec2 p) {
    return At(frame, InputEvent::Touch(InputEventKind::touchMove, id, p));
}
ScriptedInput& ScriptedInput::TouchUp(uint64_t frame, int64_t id, Vec2 p) {
    return At(frame, InputEvent::Touch(InputEventKind::touchUp, id, p));
}
ScriptedInput& ScriptedInput::TouchCancel(uint64_t frame) {
    return At(frame, InputEvent::Of(InputEventKind::touchCancel));
}
ScriptedInput& ScriptedInput::MouseDown(uint64_t frame, int button, Vec2 p) {
    return At(frame, InputEvent::Mouse(InputEventKind::mouseDown, button, p));
}
ScriptedInput& ScriptedInput::MouseUp(uint64_t frame, int button, Vec2 p) {
    return At(frame, InputEvent::Mouse(InputEventKind::mouseUp, button, p));
}
ScriptedInput& ScriptedInput::MouseMove(uint64_t frame, Vec2 p) {
    return At(frame, InputEvent::Mouse(InputEventKind::mouseMove, 0, p));
}
ScriptedInput& ScriptedInput::KeyDown(uint64_t frame, KeyCode key) {
    return At(frame, InputEvent::Key(InputEventKind::keyDown, key));
}
ScriptedInput& ScriptedInput::KeyUp(uint64_t frame, KeyCode key) {
    return At(frame, InputEvent::Key(InputEventKind::keyUp, key));
}
ScriptedInput& ScriptedInput::FocusLost(uint64_t frame) {
    return At(frame, InputEvent::Of(InputEventKind::focusLost));
}
ScriptedInput& ScriptedInput::FocusGained(uint64_t frame) {
    return At(frame, InputEvent::Of(InputEventKind::focusGained));
}

// Returns the frame of the lift, so a caller can place the next gesture after it. A hold of 0
// counts as 1, which keeps press and lift in separate frames: a tap at frame 10 with hold 0 lifts
// at 11.
uint64_t ScriptedInput::Tap(uint64_t frame, int64_t id, Vec2 position, uint64_t holdFrames) {
    uint64_t up = frame + std::max<uint64_t>(holdFrames, 1);
    TouchDown(frame, id, position);
    TouchUp(up, id, position);
    return up;
}

// The press, each move and the lift get a frame of their own. From x 0 to x 100 at frame 10 with 4
// moves: down at 10, moves to 25, 50, 75 and 100 at 11 to 14, up at 15, which is returned.
uint64_t ScriptedInput::Drag(uint64_t frame, int64_t id, Vec2 from, Vec2 to, uint64_t moveFrames) {
    // At least one move, which also keeps the division below away from zero.
    moveFrames = std::max<uint64_t>(moveFrames, 1);
    TouchDown(frame, id, from);
    for (uint64_t i = 1; i <= moveFrames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(moveFrames);
        TouchMove(frame + i, id, from + (to - from) * t);
    }
    TouchUp(frame + moveFrames + 1, id, to);
    return frame + moveFrames + 1;
}

uint64_t ScriptedInput::KeyPress(uint64_t frame, KeyCode key, uint64_t holdFrames) {
    uint64_t up = frame + std::max<uint64_t>(holdFrames, 1);
    KeyDown(frame, key);
    KeyUp(up, key);
    return up;
}

void ScriptedInput::Poll(uint64_t frame, std::vector<InputEvent>& out) {
    // Takes everything up to and including this frame, so events of frames that were never polled
    // arrive late instead of being lost: with events at 2 and 4, a first poll at 4 hands over
    // both.
    auto end = pending_.upper_bound(frame);
    for (auto it = pending_.begin(); it != end; ++it) out.push_back(it->second);
    // Erased so that the next poll does not send them again; all_ is untouched.
    pending_.erase(pending_.begin(), end);
}

// The last entry has the highest frame because At keeps all_ sorted. Events already played still
// count, and an empty script gives 0.
uint64_t ScriptedInput::LastFrame() const {
    return all_.empty() ? 0 : all_.back().frame;
}

// ---- text form ------------------------------------------------------------------------------

namespace {

// Default stream precision, six significant digits: 1234.567 is written as 1234.57, so a position
// read back can differ slightly from the one held.
std::string Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Writes the grammar that Parse reads; a change to the wording here needs the same change there.
std::string Line(const ScriptedInput::Entry& entry) {
    const InputEvent& e = entry.event;
    std::string at = std::to_string(entry.frame) + " ";
    std::string where = " " + Number(e.position.x) + " " + Number(e.position.y);
    switch (e.kind) {
        case InputEventKind::touchDown:
            return at + "touch " + std::to_string(e.id) + " down" + where;
        case InputEventKind::touchMove:
            return at + "touch " + std::to_string(e.id) + " move" + where;
        case InputEventKind::touchUp:
            return at + "touch " + std::to_string(e.id) + " up" + where;
        case InputEventKind::touchCancel:
            return at + "touch cancel";
        case InputEventKind::mouseDown:
            return at + "mouse " + std::to_string(e.id) + " down" + where;
        case InputEventKind::mouseUp:
            return at + "mouse " + std::to_string(e.id) + " up" + where;
        case InputEventKind::mouseMove:
            return at + "mouse move" + where;
        case InputEventKind::keyDown:
            return at + "key " + std::string(KeyName(e.key)) + " down";
        case InputEventKind::keyUp:
            return at + "key " + std::string(KeyName(e.key)) + " up";
        case InputEventKind::focusLost:
            return at + "focus lost";
        case InputEventKind::focusGained:
            return at + "focus gained";
    }
    // Reached only by a kind outside the enum; Parse rejects such a line.
    return at + "?";
}

// The words are views into the caller's text and must not outlive it. A carriage return counts as
// a blank, so lines ending in CRLF split the same way.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <class T>
bool ParseInt(std::string_view word, T& out) {
    // from_chars stops at the first character that does not fit, so the end check is what refuses
    // "12a". Overflow sets ec, and an unsigned T refuses "-1".
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

bool ParseCoordinate(std::string_view word, float& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // from_chars also accepts "inf" and "nan", hence the finite check.
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

}  // namespace

std::string ScriptedInput::ToText() const {
    std::string text;
    for (const Entry& e : all_) text += Line(e) + "\n";
    return text;
}

// Stops at the first bad line, fills error and returns nullopt, dropping what was read so far. On
// success error is left as it was. Lines need not be in frame order, since At sorts them.
std::optional<ScriptedInput> ScriptedInput::Parse(std::string_view text, std::string& error) {
    ScriptedInput script;
    size_t lineNumber = 0;
    while (!text.empty()) {
        size_t cut = text.find('\n');
        std::string_view line = text.substr(0, cut);
        // A last line without a newline leaves the text empty, which ends the loop.
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
        // Counted before blank and comment lines are skipped, so the number in an error is the
        // line's place in the whole text.
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        auto w = Words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = "input script line " + std::to_string(lineNumber) + ": " + what + " (got \"" +
                    std::string(line) + "\")";
            return std::nullopt;
        };
        uint64_t frame = 0;
        if (!ParseInt(w[0], frame)) return fail("expected a frame number first");
        if (w.size() < 2) return fail("expected touch, mouse, key or focus after the frame");
        std::string_view what = w[1];
        Vec2 p;
        // Wants exactly two words from index `at` to the end, so a trailing extra word fails too.
        // The size test runs first and guards the indexing.
        auto position = [&](size_t at) {
            return w.size() == at + 2 && ParseCoordinate(w[at], p.x) &&
                   ParseCoordinate(w[at + 1], p.y);
        };
        if (what == "touch") {
            // Tested before the id is parsed, because a cancel carries no id.
            if (w.size() == 3 && w[2] == "cancel") {
                script.TouchCancel(frame);
                continue;
            }
            int64_t id = 0;
            if (w.size() < 4 || !ParseInt(w[2], id))
                return fail("expected touch <id> down|move|up <x> <y> or touch cancel");
            InputEventKind kind;
            if (w[3] == "down")
                kind = InputEventKind::touchDown;
            else if (w[3] == "move")
                kind = InputEventKind::touchMove;
            else if (w[3] == "up")
                kind = InputEventKind::touchUp;
            else
                return fail("expected down, move or up after the touch id");
            if (!position(4)) return fail("expected two finite numbers x y after the touch phase");
            script.At(frame, InputEvent::Touch(kind, id, p));
        } else if (what == "mouse") {
            if (w.size() >= 3 && w[2] == "move") {
                if (!position(3)) return fail("expected two finite numbers x y after mouse move");
                script.MouseMove(frame, p);
                continue;
            }
            int button = 0;
            if (w.size() < 4 || !ParseInt(w[2], button) || button < 0 || button > 2)
                return fail("expected mouse <button 0-2> down|up <x> <y> or mouse move <x> <y>");
            InputEventKind kind;
            if (w[3] == "down")
                kind = InputEventKind::mouseDown;
            else if (w[3] == "up")
                kind = InputEventKind::mouseUp;
            else
                return fail("expected down or up after the mouse button");
            if (!position(4))
                return fail("expected two finite numbers x y after the mouse button's state");
            script.At(frame, InputEvent::Mouse(kind, button, p));
        } else if (what == "key") {
            if (w.size() != 4) return fail("expected key <name> down|up");
            auto key = KeyFromName(w[2]);
            // "none" is in the name table, so the lookup finds it and it has to be refused
            // separately.
            if (!key || *key == KeyCode::none)
                return fail("unknown key name '" + std::string(w[2]) + "'");
            if (w[3] == "down")
                script.KeyDown(frame, *key);
            else if (w[3] == "up")
                script.KeyUp(frame, *key);
            else
                return fail("expected down or up after the key name");
        } else if (what == "focus") {
            if (w.size() == 3 && w[2] == "lost")
                script.FocusLost(frame);
            else if (w.size() == 3 && w[2] == "gained")
                script.FocusGained(frame);
            else
                return fail("expected focus lost or focus gained");
        } else {
            return fail("expected touch, mouse, key or focus after the frame");
        }
    }
    return script;
}

// Events are recorded under the frame being polled. Without an inner backend nothing is added or
// recorded.
void RecordingBackend::Poll(uint64_t frame, std::vector<InputEvent>& out) {
    // The list may already hold events from elsewhere; only those the inner backend appends are
    // recorded.
    size_t first = out.size();
    if (inner_) inner_->Poll(frame, out);
    for (size_t i = first; i < out.size(); ++i) recording_.At(frame, out[i]);
    // The recording is a log, not a queue: nothing of it is played back here.
    std::vector<InputEvent> drained;
    // At also queued these events in pending_; draining it each frame keeps that queue from
    // growing, while all_ keeps the log.
    recording_.Poll(frame, drained);
}

}  // namespace Engine

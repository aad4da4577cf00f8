#pragma once
// Input played from a script: events queued at frame numbers, for headless runs, bots and
// tests ("finger 0 down at (360, 640) at frame 10, moves, lifts at frame 14"). Scripts also have
// a text form, one event a line, that RecordingBackend writes and Parse reads back:
//
//   # frame  what
//   10 touch 0 down 360 640       touch <id> down|move|up <x> <y>
//   14 touch cancel               every finger is lifted as canceled
//   20 mouse 0 down 100 200       mouse <button> down|up <x> <y>
//   21 mouse move 110 200
//   30 key space down             key <name> down|up (names as KeyCode spells them)
//   40 focus lost                 focus lost|gained
//
// Frames are the world's frame count (the first Step is frame 1). An event queued for a frame
// that has already been played is handed over at the next poll.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputBackend.h"

namespace Engine {

class ScriptedInput final : public InputBackend {
public:
    ScriptedInput& At(uint64_t frame, const InputEvent& event);

    ScriptedInput& TouchDown(uint64_t frame, int64_t id, Vec2 position);
    ScriptedInput& TouchMove(uint64_t frame, int64_t id, Vec2 position);
    ScriptedInput& TouchUp(uint64_t frame, int64_t id, Vec2 position);
    ScriptedInput& TouchCancel(uint64_t frame);
    ScriptedInput& MouseDown(uint64_t frame, int button, Vec2 position);
    ScriptedInput& MouseUp(uint64_t frame, int button, Vec2 position);
    ScriptedInput& MouseMove(uint64_t frame, Vec2 position);
    ScriptedInput& KeyDown(uint64_t frame, KeyCode key);
    ScriptedInput& KeyUp(uint64_t frame, KeyCode key);
    ScriptedInput& FocusLost(uint64_t frame);
    ScriptedInput& FocusGained(uint64_t frame);

    // Down at `frame`, up `holdFrames` later at the same place. Returns the frame of the up.
    uint64_t Tap(uint64_t frame, int64_t id, Vec2 position, uint64_t holdFrames = 1);
    // Down at `frame` on `from`, one move a frame for `moveFrames` frames ending on `to`, up in
    // the frame after the last move. Returns the frame of the up.
    uint64_t Drag(uint64_t frame, int64_t id, Vec2 from, Vec2 to, uint64_t moveFrames);
    // Key down at `frame`, up `holdFrames` later. Returns the frame of the up.
    uint64_t KeyPress(uint64_t frame, KeyCode key, uint64_t holdFrames = 1);

    void Poll(uint64_t frame, std::vector<InputEvent>& out) override;

    // True once every queued event has been handed over.
    bool Finished() const { return pending_.empty(); }
    // The frame of the last queued event (0 when nothing was ever queued).
    uint64_t LastFrame() const;

    // Every event ever queued, in frame order, as text; Parse reads it back.
    std::string ToText() const;
    // nullopt with `error` naming the line and what was expected.
    static std::optional<ScriptedInput> Parse(std::string_view text, std::string& error);

    struct Entry {
        uint64_t frame;
        InputEvent event;
    };
    const std::vector<Entry>& entries() const { return all_; }

private:
    std::multimap<uint64_t, InputEvent> pending_;  // equal frames keep their queueing order
    std::vector<Entry> all_;                       // ordered by frame, then queueing order
};

// Passes another backend's events through and keeps them as a script, for replays.
class RecordingBackend final : public InputBackend {
public:
    explicit RecordingBackend(std::unique_ptr<InputBackend> inner) : inner_(std::move(inner)) {}
    void Poll(uint64_t frame, std::vector<InputEvent>& out) override;
    const ScriptedInput& recording() const { return recording_; }
    InputBackend* inner() const { return inner_.get(); }

private:
    std::unique_ptr<InputBackend> inner_;
    ScriptedInput recording_;
};

}  // namespace Engine

#pragma once
// Designer-wired action lists in scene files: each entry names a target, a component type and
// an operation (with an optional fixed argument), and is bound to the registered operation when
// the scene loads, so a wrong wiring is a load error, not a silent no-op at run time.
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Json.h"
#include "engine/scene/ReadContext.h"

namespace Engine {

// `listPassesValue`: the list's Invoke hands over a value, so operations that take an
// argument may go without a fixed one.
bool ReadActionEntries(const Json& value, std::vector<ActionEntry>& out, ReadContext& ctx, bool listPassesValue = true);
Json WriteActionEntries(const std::vector<ActionEntry>& entries, WriteContext& ctx);

}  // namespace Engine

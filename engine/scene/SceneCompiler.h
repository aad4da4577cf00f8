#pragma once
// Internal to engine/scene. Turns scene and template files into plans: checks every key, type,
// field and id, expands template instances with their overrides, and reports every fault with
// the file and the place. Files are read through the plan cache.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Json.h"
#include "engine/scene/ScenePlan.h"

namespace Engine::detail {

// `label` names the file in messages (a content path such as "scenes/hub.json").
CompileResult CompileText(std::string_view text, std::string label, FileKind kind,
                          const std::filesystem::path& contentFolder);
// Reads a file (cached by path and modification time).
CompileResult CompileFile(const std::filesystem::path& file, std::string label, FileKind kind,
                          const std::filesystem::path& contentFolder);
// A template by its content path ("templates/bubble.json"), cached.
CompileResult CompileTemplate(std::string_view contentPath, const std::filesystem::path& contentFolder);
void ClearPlanCache();

// Checks a content path: relative, no "..", no NUL. Empty on success, else why not.
std::string CheckContentPath(std::string_view path);

}  // namespace Engine::detail

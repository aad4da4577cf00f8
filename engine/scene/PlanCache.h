#pragma once
// Internal to engine/scene. Compiled plans by file, kept while the file and every template it
// expanded are unchanged (same modification time and size). Plans are immutable, so worlds and
// loads share them safely.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ScenePlan.h"

namespace Engine::detail {

struct FileStamp {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
};
// False when the file cannot be looked at.
bool Stamp(const std::filesystem::path& path, FileStamp& out);

struct CachedPlan {
    std::shared_ptr<const ScenePlan> plan;
    std::vector<FileStamp> files;  // the file itself and every template it expanded
    std::string label;
};

std::string PlanCacheKey(const std::filesystem::path& file, FileKind kind, const std::filesystem::path& contentFolder);
// The plan cached under `key` when it is still current and was labelled `label`; a stale entry
// is dropped.
const CachedPlan* FindCachedPlan(const std::string& key, const std::string& label);
void CachePlan(const std::string& key, CachedPlan entry);
void ClearPlanCache();

}  // namespace Engine::detail

/*
 * Keeps compiled plans in one process-wide map and checks the files behind an entry again at each
 * lookup, by comparing their present stamps with those saved beside the plan.
 */
#include "engine/scene/PlanCache.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace Engine::detail {
namespace {

bool StillCurrent(const FileStamp& stamp) {
    FileStamp now;
    return Stamp(stamp.path, now) && now.time == stamp.time && now.size == stamp.size;
}

std::unordered_map<std::string, CachedPlan>& Cache() {
    static std::unordered_map<std::string, CachedPlan> cache;
    return cache;
}

}  // namespace

bool Stamp(const fs::path& path, FileStamp& out) {
    std::error_code ec;
    out.path = path;
    out.time = fs::last_write_time(path, ec);
    if (ec) return false;
    out.size = fs::file_size(path, ec);
    return !ec;
}

std::string PlanCacheKey(const fs::path& file, FileKind kind, const fs::path& contentFolder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    // The prefix keeps the scene plan and the template plan of one file apart, and normalizing
    // lets "a/../b" and "b" share an entry.
    return (kind == FileKind::scene ? "s:" : "t:") + (ec ? file : absolute).lexically_normal().string() + "|" +
           contentFolder.string();
}

const CachedPlan* FindCachedPlan(const std::string& key, const std::string& label) {
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    bool current = std::all_of(it->second.files.begin(), it->second.files.end(), StillCurrent);
    // The pointer leads into the map, so use it only until this key is replaced or dropped, or the
    // cache is cleared.
    if (current && it->second.label == label) return &it->second;
    cache.erase(it);
    return nullptr;
}

void CachePlan(const std::string& key, CachedPlan entry) { Cache()[key] = std::move(entry); }

void ClearPlanCache() { Cache().clear(); }

}  // namespace Engine::detail

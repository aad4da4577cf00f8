/*
 * Loads assets through the loader registered for their type and caches them by type and path. The
 * cache in use belongs to the current World, through a subsystem, or to the process when there is
 * none; the loaders are shared by all. Load, PathOf, Clear and UnloadUnused reach the cache
 * through CurrentEntries, so their result depends on which World is current.
 */
#include "engine/scene/AssetLibrary.h"

#include <algorithm>

#include "engine/core/World.h"

namespace Engine {

struct AssetLibrary::Entry {
    std::type_index type;
    std::string path;
    std::shared_ptr<void> asset;
};

namespace {
// The assets one World has loaded; they go with it.
class AssetCache : public WorldSubsystem {
public:
    explicit AssetCache(World&) {}
    AssetLibrary::Entries entries;
};
}  // namespace

AssetLibrary::Entries& AssetLibrary::CurrentEntries() {
    if (World* world = World::Current()) return world->Subsystem<AssetCache>().entries;
    static Entries outsideAnyWorld;
    return outsideAnyWorld;
}

AssetLibrary& AssetLibrary::Instance() {
    static AssetLibrary library;
    return library;
}

bool AssetLibrary::RegisterLoader(std::type_index type, std::string typeName, Loader loader) {
    // Lookups take the first match, so a second loader for the same type is never used by Load.
    loaders_.push_back({type, std::move(typeName), std::move(loader)});
    return true;
}

bool AssetLibrary::HasLoader(std::type_index type) const {
    return std::any_of(loaders_.begin(), loaders_.end(), [&](const auto& l) { return l.type == type; });
}

std::shared_ptr<void> AssetLibrary::Load(std::type_index type, const std::string& path, std::string& error) {
    Entries& entries = CurrentEntries();
    for (const auto& e : entries) {
        if (e->type == type && e->path == path) return e->asset;
    }
    auto loader = std::find_if(loaders_.begin(), loaders_.end(), [&](const auto& l) { return l.type == type; });
    if (loader == loaders_.end()) {
        error = "no loader is registered for this kind of asset ('" + path + "')";
        return nullptr;
    }
    std::string why;
    // A failed load is not cached, so the next request tries again.
    std::shared_ptr<void> asset = loader->loader(path, why);
    if (!asset) {
        error = "the " + loader->name + " '" + path + "' could not be loaded" + (why.empty() ? "" : ": " + why);
        return nullptr;
    }
    entries.push_back(std::make_unique<Entry>(Entry{type, path, asset}));
    return asset;
}

std::string AssetLibrary::PathOf(const void* asset) const {
    for (const auto& e : CurrentEntries()) {
        if (e->asset.get() == asset) return e->path;
    }
    return {};
}

void AssetLibrary::Clear() { CurrentEntries().clear(); }

size_t AssetLibrary::UnloadUnused() {
    Entries& entries = CurrentEntries();
    size_t before = entries.size();
    // A material dropped in one pass can leave its texture held by nobody for the next.
    for (size_t count = entries.size() + 1; count != entries.size();) {
        // With a texture stored before the material that holds it, pass one drops the material,
        // pass two the texture, and pass three finds the size unchanged at 0 and ends; the result
        // is 2.
        count = entries.size();
        // A count of 1 means the cache's own pointer is the last one.
        std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return e->asset.use_count() == 1; });
    }
    return before - entries.size();
}

}  // namespace Engine

#pragma once
// Assets named in scene files by their content path (std::shared_ptr<A> fields).
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {

// Loads assets by content path, once per path and World: assets can change at run time (a
// texture drawn into), so two worlds never share one. Loaders are registered per asset type
// for the process. Outside any World, assets are kept for the process.
class AssetLibrary {
public:
    using Loader = std::function<std::shared_ptr<void>(const std::string& path, std::string& error)>;
    static AssetLibrary& Instance();
    bool RegisterLoader(std::type_index type, std::string typeName, Loader loader);
    // The current World's copy of the asset, loaded on first use.
    std::shared_ptr<void> Load(std::type_index type, const std::string& path, std::string& error);
    std::string PathOf(const void* asset) const;
    bool HasLoader(std::type_index type) const;
    void Clear();  // forget the current World's cached assets (tests, content reloads)
    // Forgets the current World's assets that nothing outside the library holds any more (an
    // asset held only by another such asset goes too); the next Load reads them afresh.
    // Returns how many went.
    size_t UnloadUnused();

    struct Entry;
    using Entries = std::vector<std::unique_ptr<Entry>>;

private:
    static Entries& CurrentEntries();
    struct LoaderEntry {
        std::type_index type;
        std::string name;
        Loader loader;
    };
    std::vector<LoaderEntry> loaders_;
};

template <class A>
bool RegisterAssetLoader(std::string name, std::function<std::shared_ptr<A>(const std::string&, std::string&)> load) {
    return AssetLibrary::Instance().RegisterLoader(
        typeid(A), std::move(name),
        [load = std::move(load)](const std::string& path, std::string& error) -> std::shared_ptr<void> {
            return load(path, error);
        });
}

}  // namespace Engine

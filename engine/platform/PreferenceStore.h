#pragma once
// The player's persistent key-value store: string, integer and float values by key, kept in
// an SQLite file. Every change is committed to disk before the call returns, so a process
// killed right after a set keeps the value.
//
// Types: each key holds one value of one type; setting it again with another type replaces it.
// Reading a key with a getter of another type returns the default, as if the key were missing
// (an integer stored as 3 read with GetFloat gives the default, not 3.0). HasKey is true for a
// key of any type.
//
// A file that cannot be used never stops the game. A corrupt file is logged in one line, moved
// aside to "<file>.corrupt-<time>" (never deleted) and replaced by a fresh store. A file that
// cannot be opened or written is logged in one line and left alone; the store then works in
// memory for this run (starting from the file's values when it could still be read, those a
// killed run left in the write-ahead log included) and nothing is saved. InMemory() tells which.
//
// Main thread only. A store must not be used across fork(); open a new one in the child.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class PreferenceStore {
public:
    // Opens `file`, creating it and its folder when missing.
    explicit PreferenceStore(std::filesystem::path file);
    ~PreferenceStore();
    // A moved-from store must not be used again.
    PreferenceStore(PreferenceStore&&) noexcept;
    PreferenceStore& operator=(PreferenceStore&&) noexcept;

    // Paths::PersistentDataFolder() / "prefs.sqlite".
    static std::filesystem::path DefaultFile();
    // The process-wide store in DefaultFile(), opened on first use: set the data folder first.
    static PreferenceStore& Shared();
    // Closes the process-wide store; the next Shared() opens DefaultFile() again.
    static void CloseShared();

    // The stored value, or `defaultValue` when the key is missing or holds another type.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

    // Store the value under `key`, replacing any value of any type. True once committed (to
    // disk, or to memory when InMemory()); false when the write failed, which is logged.
    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);

    bool HasKey(std::string_view key) const;
    // Removing a missing key succeeds. Same return convention as the setters.
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // True when nothing is saved to disk (see the class comment).
    bool InMemory() const;
    const std::filesystem::path& File() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine

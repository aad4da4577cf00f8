#pragma once
// The tracking events not yet acknowledged by the backend, one SQLite row each. An event is
// committed to disk (fsynced) before it counts as queued and deleted once the backend
// accepted its batch, so a kill at any moment loses no queued event; a batch that reached
// the backend just before a kill is sent again with the same event ids, which the backend
// uses to keep each event once.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace Korvane::SDK {

class EventJournal {
public:
    struct Entry {
        std::int64_t seq = 0;
        std::string route;  // "main" or "xpromo"
        std::string json;   // the TrackingEvent
    };

    // Opens (creating) the journal; a file that cannot be used is logged and the journal then
    // keeps nothing (Append returns 0), so events live in memory only for this run.
    explicit EventJournal(std::filesystem::path file);
    ~EventJournal();
    EventJournal(const EventJournal&) = delete;
    EventJournal& operator=(const EventJournal&) = delete;

    // The new entry's sequence number once it is on disk; 0 when it could not be kept.
    std::int64_t Append(const std::string& route, const std::string& json);
    bool Remove(const std::vector<std::int64_t>& seqs);
    // Every entry of `route`, oldest first.
    std::vector<Entry> Load(const std::string& route);
    bool isOpen() const { return db_ != nullptr; }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace Korvane::SDK

/*
 * Keeps tracking events in an SQLite file until they are removed by number. Append returns the
 * number of the stored event, Load reads back one route's events in the order they were added, and
 * Remove deletes those the caller is done with. If the database can't be opened, db_ stays null
 * and the three calls do nothing.
 */
#include "game/korvane/EventJournal.h"

#include <sqlite3.h>

#include "game/korvane/Korvane.h"

namespace Korvane::SDK {

EventJournal::EventJournal(std::filesystem::path file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        // SQLite normally supplies a handle even when opening fails; it carries the error text and
        // still has to be closed.
        Logger::Error("[TrackingEvents]: cannot open '" + file.string() + "': " + sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Waits up to two seconds for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(db_, 2000);
    // With WAL, synchronous=FULL syncs the log at each commit, so a stored event outlasts a power
    // cut. AUTOINCREMENT keeps numbers from being reused, so a late Remove can't hit a newer
    // event.
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, route TEXT NOT NULL,"
        " event TEXT NOT NULL);";
    char* message = nullptr;
    // sqlite3_open hardly reads the file, so one that is no database is first noticed here.
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        Logger::Error("[TrackingEvents]: '" + file.string() + "' cannot be used: " + (message ? message : ""));
        sqlite3_free(message);
        sqlite3_close(db_);
        db_ = nullptr;
        // A damaged journal is moved aside, never deleted, and a fresh one started.
        std::filesystem::rename(file, file.string() + ".corrupt", ec);
        if (!ec && sqlite3_open(file.c_str(), &db_) == SQLITE_OK &&
            sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) == SQLITE_OK) {
            return;
        }
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }
}

EventJournal::~EventJournal() {
    if (db_) sqlite3_close(db_);
}

std::int64_t EventJournal::Append(const std::string& route, const std::string& json) {
    // 0 means not stored; real numbers start at 1.
    if (!db_) return 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO events(route, event) VALUES(?, ?)", -1, &st, nullptr) != SQLITE_OK) return 0;
    sqlite3_bind_text(st, 1, route.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, json.c_str(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        Logger::Error(std::string("[TrackingEvents]: an event could not be kept: ") + sqlite3_errmsg(db_));
        return 0;
    }
    return sqlite3_last_insert_rowid(db_);
}

// Deletes all the numbers or none: one failed step turns the commit into a rollback. A number no
// longer in the table counts as deleted.
bool EventJournal::Remove(const std::vector<std::int64_t>& seqs) {
    if (!db_ || seqs.empty()) return true;
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "DELETE FROM events WHERE seq = ?", -1, &st, nullptr);
    bool ok = st != nullptr;
    for (std::int64_t seq : seqs) {
        if (!st) break;
        sqlite3_bind_int64(st, 1, seq);
        ok = sqlite3_step(st) == SQLITE_DONE && ok;
        // The statement must be reset before the next number can be bound to it.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    return ok;
}

std::vector<EventJournal::Entry> EventJournal::Load(const std::string& route) {
    std::vector<Entry> out;
    if (!db_) return out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT seq, event FROM events WHERE route = ? ORDER BY seq", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, route.c_str(), -1, SQLITE_TRANSIENT);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        out.push_back({sqlite3_column_int64(st, 0), route, text ? text : ""});
    }
    sqlite3_finalize(st);
    return out;
}

}  // namespace Korvane::SDK

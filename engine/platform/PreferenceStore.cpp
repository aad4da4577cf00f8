#include "engine/platform/PreferenceStore.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {

// Stored beside each value, so a getter of another type can tell and return its default.
enum Kind : int { KIND_INT = 1, KIND_FLOAT = 2, KIND_STRING = 3 };

constexpr const char* DEFAULT_FILE_NAME = "prefs.sqlite";
// Another process holding the file (a second copy of the game, a test's parent) gets this long.
constexpr int BUSY_TIMEOUT_MS = 2000;

// WAL with synchronous=FULL: a commit appends to the log and fsyncs it once, so a set is on
// disk, surviving a killed process and a power cut, when it returns. A rollback journal needs
// several fsyncs per commit; WAL with NORMAL would survive a kill but not a power cut.
constexpr const char* CONFIGURE_SQL =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS preferences ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL,"
    "  value"  // no declared type: SQLite keeps each value as it was bound
    ") WITHOUT ROWID;";

std::string Quoted(const fs::path& file) {
    return "\"" + file.string() + "\"";
}

bool IsCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL instead of an empty text.
    sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(),
                        SQLITE_STATIC, SQLITE_UTF8);
}

// Resets a statement when the call that used it ends, so no read stays open on the file.
struct StatementUse {
    sqlite3_stmt* statement;
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

enum class OpenOutcome { ok, corrupt, unusable };

struct Connection {
    sqlite3* db = nullptr;
    OpenOutcome outcome = OpenOutcome::unusable;
    std::string reason;
};

void Close(sqlite3*& db) {
    sqlite3_close_v2(db);
    db = nullptr;
}

Connection Failed(sqlite3*& db, OpenOutcome outcome, std::string reason) {
    Close(db);
    return {nullptr, outcome, std::move(reason)};
}

// Runs a query and collects the first column of every row.
int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Only a file that is empty or holds exactly our table is ours to change.
bool IsPreferenceStore(sqlite3* db) {
    std::vector<std::string> tables;
    if (QueryTexts(db, "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view')", tables) !=
        SQLITE_OK) {
        return false;
    }
    if (tables.empty()) return true;
    if (tables.size() != 1 || tables.front() != "preferences") return false;
    sqlite3_stmt* probe = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM preferences LIMIT 0", -1, &probe,
                                 nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    return ok;
}

// Nothing is written to the file before it is known to be a healthy preference store.
Connection OpenFile(const fs::path& file) {
    std::error_code ec;
    if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);

    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // SQLite's last system error may come from a later probe of its own (a symlink loop
        // leaves "No such file or directory"); what the path itself says comes first.
        std::error_code pathError;
        (void)fs::status(file, pathError);
        if (pathError && pathError != std::errc::no_such_file_or_directory) {
            reason += ": " + pathError.message();
        } else if (int error = db ? sqlite3_system_errno(db) : 0) {
            reason += ": " + std::generic_category().message(error);
        }
        return Failed(db, OpenOutcome::unusable, reason);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);

    // Opening reads nothing; a damaged file only shows when it is read. The store is small,
    // so checking every page at start-up costs little and catches damage before it spreads.
    std::vector<std::string> check;
    rc = QueryTexts(db, "PRAGMA quick_check", check);
    if (IsCorruption(rc)) return Failed(db, OpenOutcome::corrupt, sqlite3_errmsg(db));
    if (rc != SQLITE_OK) return Failed(db, OpenOutcome::unusable, sqlite3_errmsg(db));
    if (check.size() != 1 || check.front() != "ok") {
        // The first line may be a "*** in database main ***" heading; the finding follows it.
        std::string finding = check.empty() ? "no answer" : check.front();
        if (finding.starts_with("***") && check.size() > 1) finding = check[1];
        return Failed(db, OpenOutcome::corrupt, finding.substr(0, finding.find('\n')));
    }
    if (sqlite3_db_readonly(db, "main") == 1)
        return Failed(db, OpenOutcome::unusable, "the file is read-only");
    if (!IsPreferenceStore(db))
        return Failed(db, OpenOutcome::corrupt, "it is not a preference store");

    char* error = nullptr;
    rc = sqlite3_exec(db, CONFIGURE_SQL, nullptr, nullptr, &error);
    std::string reason = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    if (rc == SQLITE_OK) return {db, OpenOutcome::ok, {}};
    return Failed(db, IsCorruption(rc) ? OpenOutcome::corrupt : OpenOutcome::unusable, reason);
}

// A "file:" URI for `file` with every character that could carry a meaning escaped.
std::string FileUri(const fs::path& file) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uri = "file:";
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    for (unsigned char c : (ec ? file : absolute).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += HEX[c >> 4];
            uri += HEX[c & 0xf];
        }
    }
    return uri + "?immutable=1";
}

sqlite3* OpenPreferenceReader(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK || !IsPreferenceStore(db)) Close(db);
    return db;
}

// A private copy of the store and its write-ahead log in a temporary folder: the values a
// killed run left in the log are only read by a connection that may write the log's index,
// which a read-only folder does not allow beside the original.
class PrivateCopy {
public:
    explicit PrivateCopy(const fs::path& file) {
        std::string pattern = (fs::temp_directory_path(error_) / "inkstory-prefs-XXXXXX").string();
        if (error_ || !mkdtemp(pattern.data())) return;
        folder_ = pattern;
        copy_ = folder_ / file.filename();
        fs::path log = file.string() + "-wal";
        const bool hasLog = fs::exists(log, error_);
        for (auto [from, to] : {std::pair{file, copy_}, std::pair{log, fs::path(copy_.string() + "-wal")}}) {
            if (error_ || (from == log && !hasLog)) continue;
            // The copy must be writable whatever the original's mode, or its log is not read.
            if (fs::copy_file(from, to, error_)) fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, error_);
        }
    }
    ~PrivateCopy() {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
    // Empty when the copy could not be made.
    const fs::path& File() const { return error_ || folder_.empty() ? empty_ : copy_; }

private:
    std::error_code error_;
    fs::path folder_, copy_, empty_;
};

// A read of a file the store cannot use normally (read-only file or folder), for every value
// saved, including those still in the write-ahead log after a killed run. When no private
// copy can be made, the main file alone is read in immutable mode (no locks, no side files),
// which gives the values up to its last checkpoint.
sqlite3* OpenForSeeding(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    PrivateCopy copy(file);
    if (!copy.File().empty()) {
        if (sqlite3* db = OpenPreferenceReader(copy.File().string(), SQLITE_OPEN_READWRITE)) {
            // Read into memory before the copy goes: the caller takes the values from here.
            sqlite3* memory = nullptr;
            sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            bool copied = false;
            if (sqlite3_backup* backup = sqlite3_backup_init(memory, "main", db, "main")) {
                copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
                sqlite3_backup_finish(backup);
            }
            Close(db);
            if (copied) return memory;
            Close(memory);
        }
    }
    return OpenPreferenceReader(FileUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Moves the damaged file and its journals to a free "<file>.corrupt-<time>" name.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& reason) {
    std::string base = file.string() + ".corrupt-" + Timestamp();
    std::error_code ec;
    aside = base;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    fs::rename(file, aside, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // A log left beside a fresh file would be replayed into it.
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        fs::path companion = file.string() + suffix;
        if (fs::exists(companion, ec)) fs::rename(companion, aside.string() + suffix, ec);
    }
    return true;
}

}  // namespace

struct PreferenceStore::Impl {
    fs::path file;
    sqlite3* db = nullptr;
    bool inMemory = false;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ~Impl() { Release(); }

    void Release() {
        for (sqlite3_stmt** statement : {&select, &upsert, &remove, &removeAll}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
        Close(db);
    }

    // False when the file holds some other database (a "preferences" table of another shape).
    bool Prepare() {
        return sqlite3_prepare_v2(db, "SELECT kind, value FROM preferences WHERE key = ?1", -1,
                                  &select, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(
                   db, "INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)",
                   -1, &upsert, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "DELETE FROM preferences WHERE key = ?1", -1, &remove,
                                  nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "DELETE FROM preferences", -1, &removeAll, nullptr) ==
                   SQLITE_OK;
    }

    // A private in-memory database, seeded from `source` when it can still be read.
    void OpenInMemory(sqlite3* source) {
        Release();
        inMemory = true;
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (source) {
            if (sqlite3_backup* backup = sqlite3_backup_init(db, "main", source, "main")) {
                sqlite3_backup_step(backup, -1);
                sqlite3_backup_finish(backup);
            }
        }
        sqlite3_exec(db, CONFIGURE_SQL, nullptr, nullptr, nullptr);
        if (!Prepare() && source) {
            // The seed was not a preference store after all: start empty.
            OpenInMemory(nullptr);
        }
    }

    void Open() {
        Connection connection = OpenFile(file);
        if (connection.outcome == OpenOutcome::ok) {
            db = connection.db;
            if (Prepare()) return;
            Release();
            connection = {nullptr, OpenOutcome::corrupt, "its preference table cannot be used"};
        }
        const std::string memoryNote =
            "; preferences are kept in memory for this run and not saved.";
        if (connection.outcome == OpenOutcome::unusable) {
            sqlite3* seed = OpenForSeeding(file);
            Log::Error("Preference store " + Quoted(file) + " cannot be used (" +
                       connection.reason + ")" +
                       (seed ? "; its saved values are read, but changes are kept in memory for "
                               "this run and not saved."
                             : memoryNote));
            OpenInMemory(seed);
            Close(seed);
            return;
        }
        fs::path aside;
        std::string moveError;
        if (!MoveAside(file, aside, moveError)) {
            Log::Error("Preference store " + Quoted(file) + " is corrupt (" + connection.reason +
                       ") and cannot be moved aside (" + moveError + ")" + memoryNote);
            OpenInMemory(nullptr);
            return;
        }
        Connection fresh = OpenFile(file);
        db = fresh.db;
        if (fresh.outcome == OpenOutcome::ok && Prepare()) {
            Log::Error("Preference store " + Quoted(file) + " is corrupt (" + connection.reason +
                       "); moved it to " + Quoted(aside) + " and started with empty preferences.");
            return;
        }
        Release();
        Log::Error("Preference store " + Quoted(file) + " is corrupt (" + connection.reason +
                   "); moved it to " + Quoted(aside) + " but cannot create a new one (" +
                   (fresh.reason.empty() ? std::string("no preference table") : fresh.reason) +
                   ")" + memoryNote);
        OpenInMemory(nullptr);
    }

    // Positions `select` on the key's row; the caller holds the StatementUse.
    bool Find(std::string_view key, int expectedKind) const {
        BindText(select, 1, key);
        return sqlite3_step(select) == SQLITE_ROW && sqlite3_column_int(select, 0) == expectedKind;
    }

    // `verb` and `key` complete "cannot ..." in the log line of a failure.
    bool Run(sqlite3_stmt* statement, std::string_view verb, std::optional<std::string_view> key) {
        StatementUse use{statement};
        if (sqlite3_step(statement) == SQLITE_DONE) return true;
        std::string action(verb);
        if (key) action += " \"" + std::string(*key) + "\"";
        Log::Error("Preference store " + Quoted(file) + ": cannot " + action + " (" +
                   sqlite3_errmsg(db) + "); the change is lost.");
        return false;
    }

    bool Store(std::string_view key, int kind) {
        BindText(upsert, 1, key);
        sqlite3_bind_int(upsert, 2, kind);
        return Run(upsert, "save", key);
    }
};

PreferenceStore::PreferenceStore(fs::path file) : impl_(std::make_unique<Impl>()) {
    impl_->file = std::move(file);
    impl_->Open();
}

PreferenceStore::~PreferenceStore() = default;
PreferenceStore::PreferenceStore(PreferenceStore&&) noexcept = default;
PreferenceStore& PreferenceStore::operator=(PreferenceStore&&) noexcept = default;

fs::path PreferenceStore::DefaultFile() {
    return Paths::PersistentDataFolder() / DEFAULT_FILE_NAME;
}

namespace {
std::unique_ptr<PreferenceStore>& SharedSlot() {
    static std::unique_ptr<PreferenceStore> shared;
    return shared;
}
}  // namespace

PreferenceStore& PreferenceStore::Shared() {
    auto& shared = SharedSlot();
    if (!shared) shared = std::make_unique<PreferenceStore>(DefaultFile());
    return *shared;
}

void PreferenceStore::CloseShared() {
    SharedSlot().reset();
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    StatementUse use{impl_->select};
    if (!impl_->Find(key, KIND_STRING)) return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(impl_->select, 1));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(impl_->select, 1)))
                : std::string();
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    StatementUse use{impl_->select};
    if (!impl_->Find(key, KIND_INT)) return defaultValue;
    sqlite3_int64 value = sqlite3_column_int64(impl_->select, 1);
    // Only an outside edit of the file can put a wider integer here.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    StatementUse use{impl_->select};
    if (!impl_->Find(key, KIND_FLOAT)) return defaultValue;
    // SQLite turns NaN into NULL on the way in.
    if (sqlite3_column_type(impl_->select, 1) == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(impl_->select, 1));
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    BindText(impl_->upsert, 3, value);
    return impl_->Store(key, KIND_STRING);
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
    sqlite3_bind_int(impl_->upsert, 3, value);
    return impl_->Store(key, KIND_INT);
}

bool PreferenceStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        sqlite3_bind_null(impl_->upsert, 3);
    } else {
        sqlite3_bind_double(impl_->upsert, 3, static_cast<double>(value));
    }
    return impl_->Store(key, KIND_FLOAT);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    StatementUse use{impl_->select};
    BindText(impl_->select, 1, key);
    return sqlite3_step(impl_->select) == SQLITE_ROW;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    BindText(impl_->remove, 1, key);
    return impl_->Run(impl_->remove, "delete", key);
}

bool PreferenceStore::DeleteAll() {
    return impl_->Run(impl_->removeAll, "delete all preferences", std::nullopt);
}

bool PreferenceStore::InMemory() const {
    return impl_->inMemory;
}

const fs::path& PreferenceStore::File() const {
    return impl_->file;
}

}  // namespace Engine

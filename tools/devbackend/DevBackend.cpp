/*
 * Runs a local HTTP server that answers a game's backend calls and keeps what it receives in
 * SQLite. A request first meets the pre-routing hook, which looks up the fault set for its
 * endpoint and may answer at once; otherwise a route builds the reply. The post-routing hook then
 * records the request and may cut the reply short, reading the fault back from a response header.
 * Handlers run on many threads, so one mutex guards the database, the faults, the configuration
 * document and the latest build. Start binds before it launches the listening thread, and the
 * destructor stops that thread before closing the database.
 */
#include "tools/devbackend/DevBackend.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <random>

#include "engine/core/Json.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Picture.h"

namespace DevBackend {

namespace {

using Engine::Json;

// Serves both directions: ParseFault looks up the key and FaultName scans the values. A Fault
// value missing here would be reported as "none", so a new mode needs an entry.
const std::map<std::string, Fault>& FaultNames() {
    static const std::map<std::string, Fault> names{
        {"none", Fault::none},       {"refuse", Fault::refuse},     {"timeout", Fault::timeout},
        {"500", Fault::serverError}, {"garbage", Fault::garbage},   {"truncated", Fault::truncated},
        {"slow", Fault::slow}};
    return names;
}

// A loopback port nothing listens on: "refuse" redirects there, so the client's own connect
// is refused, per endpoint, while the other endpoints keep answering.
int FindClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero here, so the kernel picks a free port. getsockname has to read the
    // number back before close gives the socket up.
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

// Gives "kv" and 16 hex digits, 18 characters in all. The generator's state advances on each draw,
// so callers on several threads must hold a lock around the call, as the auth route does.
std::string NewPlayerId(std::mt19937_64& random) {
    static const char hex[] = "0123456789abcdef";
    std::string id = "kv";
    for (int i = 0; i < 16; ++i) id += hex[random() % 16];
    return id;
}

}  // namespace

// A little game icon per promotion, 4 x 2 cells of 256 pixels played at 20 a second: a paper
// boat rocking on the waves under a sky of the promotion's own colour.
std::vector<unsigned char> PromotionSheet(int index) {
    // These sizes give a sheet of 1024 x 512 pixels with 8 frames.
    constexpr int CELL = 256, COLS = 4, ROWS = 2, FRAMES = COLS * ROWS;
    constexpr float TAU = 6.2831853f;
    auto sheet = Engine::Picture::Create(CELL * COLS, CELL * ROWS, Engine::PictureFormat::rgba32);
    const Engine::Color skies[] = {{0.99f, 0.78f, 0.55f, 1}, {0.62f, 0.80f, 0.98f, 1}, {0.74f, 0.92f, 0.66f, 1}};
    const Engine::Color sails[] = {{0.93f, 0.36f, 0.25f, 1}, {0.98f, 0.80f, 0.25f, 1}, {0.55f, 0.35f, 0.80f, 1}};
    // The colours repeat after three promotions: index 3 looks like index 0. The index must not be
    // negative, since the remainder would then fall before the arrays.
    const Engine::Color sky = skies[index % 3], sail = sails[index % 3];
    const Engine::Color sea{0.16f, 0.42f, 0.68f, 1}, foam{0.86f, 0.94f, 1, 1}, paper{0.98f, 0.97f, 0.93f, 1};
    const Engine::Color ink{0.13f, 0.15f, 0.24f, 1};
    // Compares the point's side of the three edges: it is outside only when the signs are mixed.
    // This works for corners given in either turning direction, and a point exactly on an edge
    // counts as inside.
    auto inTriangle = [](float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
        auto side = [&](float x0, float y0, float x1, float y1) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
        float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
        return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
    };
    for (int frame = 0; frame < FRAMES; ++frame) {
        const int col = frame % COLS, row = frame / COLS;
        // Frame 0 goes to the top left cell: row 0 gives y0 = 256, the upper half. Frame 5 is
        // column 1, row 1, so it starts at (256, 0).
        const int x0 = col * CELL, y0 = (ROWS - 1 - row) * CELL;  // pixel rows count from the bottom
        // Dividing by FRAMES, not FRAMES - 1, makes the step from frame 7 back to frame 0 as large
        // as the others, so the loop has no jump or doubled frame.
        const float phase = frame * TAU / FRAMES;
        // Sine and cosine keep rise and tilt a quarter turn apart. Frame 2 has phase TAU / 4: the
        // boat is 7 pixels up and level. Frame 0 has no rise and the full tilt of 0.12 radians.
        const float bob = 7 * std::sin(phase), tilt = 0.12f * std::cos(phase);
        const float boatX = CELL / 2.0f, boatY = 96 + bob;  // y up from the bottom of the cell
        const float cosT = std::cos(tilt), sinT = std::sin(tilt);
        for (int y = 0; y < CELL; ++y) {
            for (int x = 0; x < CELL; ++x) {
                // The sky lightens upwards; the sun sits top right.
                float t = static_cast<float>(y) / CELL;
                // Blends towards white by up to one half: a red of 0.62 at the bottom becomes
                // about 0.81 at the top.
                Engine::Color c{sky.r + (1 - sky.r) * t * 0.5f, sky.g + (1 - sky.g) * t * 0.5f,
                                sky.b + (1 - sky.b) * t * 0.5f, 1};
                if (std::hypot(x - 196.0f, y - 200.0f) < 26) c = {1, 0.95f, 0.7f, 1};
                // The boat, turned by the tilt about its keel.
                float bx = (x - boatX) * cosT + (y - boatY) * sinT, by = -(x - boatX) * sinT + (y - boatY) * cosT;
                // The pixel has been turned into the boat's own coordinates, so the shapes keep
                // fixed corners in every frame. The triangle reaches down to -26, but the cut at
                // -12 gives the hull a flat bottom. From here on each later shape paints over the
                // earlier ones.
                bool hull = inTriangle(bx, by, -70, 18, 70, 18, 0, -26) && by <= 18 && by >= -12;
                bool sailPart = inTriangle(bx, by, -6, 24, -6, 104, -58, 30);
                bool sailRight = inTriangle(bx, by, 6, 24, 6, 88, 46, 30);
                if (hull) c = paper;
                if (sailPart) c = sail;
                if (sailRight) c = paper;
                if (std::abs(bx) < 2.5f && by > 14 && by < 108) c = ink;  // the mast
                // Waves in front of the hull's bottom, travelling with the frames.
                float wave = 84 + 9 * std::sin(x * TAU / 128 - phase) + 4 * std::sin(x * TAU / 53 + 2 * phase);
                // The water line stays between 71 and 97, as 84 plus or minus 13. The phase enters
                // the two sines as -1 and +2 times, whole numbers, so both return to their start
                // after 8 frames while moving in opposite directions.
                if (y < wave) c = sea;
                if (y < wave && y > wave - 5) c = foam;
                // The frame of 6 pixels is drawn last so that neither sea nor boat covers it.
                if (x < 6 || y < 6 || x >= CELL - 6 || y >= CELL - 6) c = ink;
                sheet.SetPixel(x0 + x, y0 + y, c);
            }
        }
    }
    return Engine::EncodePng(sheet);
}

namespace {

// The tail comes from a fixed formula, so each call returns the same bytes: i = 0 adds 11, i = 1
// adds 48, and i = 7 wraps round to 19.
std::string Garbage() {
    std::string text = "\x89<html>not what you asked for\x01\x02{]";
    for (int i = 0; i < 200; ++i) text += static_cast<char>((i * 37 + 11) % 251);
    return text;
}

}  // namespace

// The match is exact, including case. nullopt means an unknown word, while "none" is a valid mode
// that switches a fault off, so callers must keep the two apart.
std::optional<Fault> ParseFault(const std::string& text) {
    auto it = FaultNames().find(text);
    if (it == FaultNames().end()) return std::nullopt;
    return it->second;
}

// The pointer leads into the static map's key, so it stays valid after the return.
const char* FaultName(Fault fault) {
    for (auto& [name, f] : FaultNames()) {
        if (f == fault) return name.c_str();
    }
    return "none";
}

// The control route accepts just these names, and endpointOf in Routes yields the same set. A new
// endpoint has to be added in both places.
const std::vector<std::string>& EndpointNames() {
    static const std::vector<std::string> names{"auth",  "config", "document", "proxy", "tracking", "xpromo",
                                                "impression", "promo", "image", "link", "build", "push"};
    return names;
}

// Does not throw when the database fails: the reason goes to error_, and Start refuses to run
// while that is set. sqlite3_open usually leaves a handle even on failure, which is why the
// message can be read from it and the destructor closes it.
Server::Server(Options options) : options_(std::move(options)) {
    if (sqlite3_open(options_.database.c_str(), &db_) != SQLITE_OK) {
        error_ = std::string("cannot open the database: ") + sqlite3_errmsg(db_);
    }
    // IF NOT EXISTS lets a database file from an earlier run be opened again with its players and
    // events. event_id is a key in events but not in receipts, which is what lets one event have
    // many receipts.
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS requests(id INTEGER PRIMARY KEY, endpoint TEXT, method TEXT, body BLOB,"
        " at INTEGER);"
        "CREATE TABLE IF NOT EXISTS players(device TEXT PRIMARY KEY, kvuid TEXT);"
        "CREATE TABLE IF NOT EXISTS events(event_id TEXT PRIMARY KEY, route TEXT, name TEXT, value TEXT,"
        " time_ms INTEGER, session TEXT, cfg TEXT, player TEXT);"
        "CREATE TABLE IF NOT EXISTS receipts(id INTEGER PRIMARY KEY, event_id TEXT);";
    if (db_ && sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error_ = std::string("cannot create the tables: ") + sqlite3_errmsg(db_);
    }
    // The document is held as text and served unchanged, so SetConfigDocument may put in text that
    // is not valid JSON.
    documentJson_ = Json{{"cfgId", "dev-1"},
                         {"debugCode", ""},
                         {"skipEndLevelAds", false},
                         {"adsFrequencyDef",
                          {{"DelayLoadBanner", 5}, {"DelayLoadRV", 5}, {"DelayLoadInt", 30}, {"Interstitial", 90},
                           {"RetryTime", 10}, {"WaitingTime", 10}, {"NumOfRetry", 3}}},
                         {"showCrossPromote", true},
                         {"pushNotificationMinLevel", 10},
                         {"RateMinLevel", 5},
                         {"disableNativeAds", true},
                         {"enableMelee", true}}
                        .dump();
    // Drawn once, before any thread exists. images_ does not change afterwards, so the image route
    // reads it without the lock.
    for (int i = 0; i < options_.promotions; ++i) images_.push_back(PromotionSheet(i));
}

Server::~Server() {
    // The handlers use db_, so the server must have ended before the handle is closed.
    Stop();
    if (db_) sqlite3_close(db_);
}

// Takes no lock, and must not start to: routes call it while holding mutex_, which is not
// recursive. Before a successful Start the port in it is 0.
std::string Server::BaseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_) + "/"; }

// The name is not checked here: an unknown one is stored but matches no request. Fault::none has
// the same effect as having no entry.
void Server::SetFault(const std::string& endpoint, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[endpoint] = fault;
}

void Server::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// Name and text change under one lock, so no request can see the new name with the old text. Links
// with the previous name stop working at once.
void Server::SetConfigDocument(const std::string& name, const std::string& json) {
    std::lock_guard lock(mutex_);
    documentName_ = name;
    documentJson_ = json;
}

// This is the one option that changes after construction, so its readers need the lock too.
void Server::SetLatestBuild(const std::string& build) {
    std::lock_guard lock(mutex_);
    options_.latestBuild = build;
}

// Returns a copy and releases the lock, so a request that then stalls does not hold up the others.
Fault Server::FaultOf(const std::string& endpoint) const {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(endpoint);
    return it == faults_.end() ? Fault::none : it->second;
}

// Sleeps in steps of 20 ms so that Stop is noticed quickly instead of after the full wait. Returns
// false when cut short; zero or a negative time returns true at once.
bool Server::Stall(int milliseconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        if (stopping_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Locks mutex_ itself, so a caller must not already hold it.
void Server::Record(const std::string& endpoint, const std::string& method, const std::string& body) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO requests(endpoint, method, body, at) VALUES(?, ?, ?, ?)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, endpoint.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, method.c_str(), -1, SQLITE_TRANSIENT);
    // Bound with its real length, so zero bytes inside a body survive; the -1 used for the texts
    // would stop at the first one.
    sqlite3_bind_blob(st, 3, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 4, std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count());
    sqlite3_step(st);
    sqlite3_finalize(st);
}

// Events are kept once per id, however often a retry brings them; every arrival is a receipt.
void Server::StoreEvents(const std::string& route, const std::string& body) {
    // With exceptions off, broken JSON gives a discarded value that fails the is_object test. Such
    // a body stores no events, though the request itself is still recorded by the post-routing
    // hook.
    Json message = Json::parse(body, nullptr, false);
    if (!message.is_object() || !message.contains("subMessages") || !message["subMessages"].is_array()) return;
    std::string player = message.value("kvUid", "");
    std::lock_guard lock(mutex_);
    // One transaction for the batch saves a commit per event. The lock is held until COMMIT
    // because the other methods use the same connection, and their statements would otherwise land
    // inside it.
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const Json& e : message["subMessages"]) {
        if (!e.is_object()) continue;
        std::string id = e.contains("eventId") && e["eventId"].is_string() ? e["eventId"].get<std::string>() : "";
        if (id.empty()) id = e.dump();  // an older client without ids: the whole event is the key
        sqlite3_stmt* st = nullptr;
        // OR IGNORE means the first arrival wins: a repeat with the same id but other values
        // leaves the stored row as it is.
        sqlite3_prepare_v2(db_,
                           "INSERT OR IGNORE INTO events(event_id, route, name, value, time_ms, session, cfg, player)"
                           " VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &st, nullptr);
        // A missing member or one that is not a string is stored as empty text, not as NULL.
        auto text = [&](int i, const char* key) {
            std::string v = e.contains(key) && e[key].is_string() ? e[key].get<std::string>() : "";
            sqlite3_bind_text(st, i, v.c_str(), -1, SQLITE_TRANSIENT);
        };
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, route.c_str(), -1, SQLITE_TRANSIENT);
        text(3, "eventName");
        text(4, "value");
        sqlite3_bind_int64(st, 5, e.contains("timeInMs") && e["timeInMs"].is_number_integer() ? e["timeInMs"].get<int64_t>() : 0);
        // The session column is filled from the event's "id" member, which is separate from the
        // "eventId" used as the key.
        text(6, "id");
        text(7, "cfgId");
        sqlite3_bind_text(st, 8, player.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        // Written even when the insert above was ignored. An event sent three times leaves one row
        // in events and three here.
        sqlite3_prepare_v2(db_, "INSERT INTO receipts(event_id) VALUES(?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

// Counts rows in the database, so with a database file the requests of earlier runs are included.
int Server::Requests(const std::string& endpoint) const {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM requests WHERE endpoint = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, endpoint.c_str(), -1, SQLITE_TRANSIENT);
    int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    return n;
}

std::vector<std::string> Server::Bodies(const std::string& endpoint) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT body FROM requests WHERE endpoint = ? ORDER BY id", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, endpoint.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // SQLite returns a null pointer for an empty blob. The "" then pairs with size 0, so an
        // empty body still takes its place in the list.
        const void* blob = sqlite3_column_blob(st, 0);
        int size = sqlite3_column_bytes(st, 0);
        out.emplace_back(blob ? static_cast<const char*>(blob) : "", size);
    }
    sqlite3_finalize(st);
    return out;
}

std::vector<std::string> Server::EventIds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    // rowid follows insertion, so the ids come in order of first arrival; a repeat does not move
    // its event.
    sqlite3_prepare_v2(db_, "SELECT event_id FROM events ORDER BY rowid", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

int Server::EventReceipts() const {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM receipts", -1, &st, nullptr);
    int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    return n;
}

void Server::Routes() {
    auto& http = *http_;
    // A stalled or slow request occupies its worker for the whole wait, 8 seconds by default for
    // "timeout". The pool is large so that other endpoints keep answering meanwhile. The server
    // takes ownership of the pool.
    http.new_task_queue = [] { return new httplib::ThreadPool(48); };
    // Idle keep-alive connections end soon, so stopping the server never waits long for them.
    http.set_keep_alive_timeout(1);
    // The option paths carry no leading slash, so it is removed before comparing. Prefix matches
    // also cover names that do not exist, so a request that ends in 404 still counts for its
    // endpoint. An empty result makes both hooks leave the request alone; /control/fault is such a
    // path, so no fault can block switching faults off.
    auto endpointOf = [this](const std::string& path) -> std::string {
        std::string p = path.empty() ? path : path.substr(1);
        if (p == options_.authPath) return "auth";
        if (p == options_.configPath) return "config";
        if (p == options_.trackingPath) return "tracking";
        if (p == "tracking/xpromo") return "xpromo";
        if (p == "tracking/impression") return "impression";
        if (p == "player/promo/fetch/v2") return "promo";
        if (p == "rc/build") return "build";
        if (p == "player/push/registration") return "push";
        if (p.rfind("config/", 0) == 0) return "document";
        if (p == "game/proxy") return "proxy";
        if (p.rfind("promo/image/", 0) == 0) return "image";
        if (p.rfind("promo/link/", 0) == 0) return "link";
        return {};
    };

    http.set_pre_routing_handler([this, endpointOf](const httplib::Request& req, httplib::Response& res) {
        std::string endpoint = endpointOf(req.path);
        if (endpoint.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Fault fault = FaultOf(endpoint);
        // The fault a request met on arrival is the one it keeps, whatever changes meanwhile.
        res.set_header("X-Dev-Fault", FaultName(fault));
        // A request answered here is recorded here (its body is not read); the others after
        // their route has read the body.
        if (fault == Fault::refuse || fault == Fault::timeout || fault == Fault::serverError || fault == Fault::garbage) {
            Record(endpoint, req.method, req.body);
        }
        switch (fault) {
            case Fault::refuse:
                // 307 makes the client repeat the same method and body, so a POST stays a POST
                // when it runs into the closed port.
                res.set_redirect("http://127.0.0.1:" + std::to_string(closedPort_) + "/", 307);
                return httplib::Server::HandlerResponse::Handled;
            case Fault::timeout:
                // The 504 goes out after the full wait, or early when Stop interrupts it; the
                // result is not needed here.
                Stall(options_.stallMilliseconds);
                res.status = 504;
                return httplib::Server::HandlerResponse::Handled;
            case Fault::serverError:
                res.status = 500;
                res.set_content("internal error", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            case Fault::garbage:
                res.set_content(Garbage(), "application/json");
                return httplib::Server::HandlerResponse::Handled;
            case Fault::slow:
                Stall(options_.slowMilliseconds);
                return httplib::Server::HandlerResponse::Unhandled;
            // "truncated" passes through like "none": a route must first build the whole answer
            // before the post-routing hook can cut it.
            default:
                return httplib::Server::HandlerResponse::Unhandled;
        }
    });
    // A truncated answer announces its whole length and closes half-way through.
    http.set_post_routing_handler([this, endpointOf](const httplib::Request& req, httplib::Response& res) {
        std::string endpoint = endpointOf(req.path);
        if (endpoint.empty()) return;
        // Read from the header and not from faults_, which may have changed while the route was
        // running.
        Fault fault = ParseFault(res.get_header_value("X-Dev-Fault")).value_or(Fault::none);
        // The remaining faults were recorded before routing, so this test keeps a request from
        // being entered twice.
        if (fault == Fault::none || fault == Fault::slow || fault == Fault::truncated) Record(endpoint, req.method, req.body);
        if (fault != Fault::truncated || res.body.empty()) return;
        // The provider runs after this hook has returned, so the body moves into shared storage
        // that the lambda keeps alive.
        auto full = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        std::string type = res.get_header_value("Content-Type");
        res.set_content_provider(full->size(), type.empty() ? "application/octet-stream" : type,
                                 [full](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // For 101 bytes the header announces 101 and the first 50 are
                                     // sent. The next call comes with offset 50 and returns false,
                                     // which ends the connection early. A body of one byte has
                                     // half = 0 and sends nothing.
                                     size_t half = full->size() / 2;
                                     if (offset >= half) return false;
                                     sink.write(full->data() + offset, std::min(length, half - offset));
                                     return true;
                                 });
    });

    auto json = [](httplib::Response& res, const Json& body) { res.set_content(body.dump(), "application/json"); };
    auto message = [json](httplib::Response& res, const std::string& text) { json(res, Json{{"message", text}}); };

    http.Post("/" + options_.authPath, [this, json](const httplib::Request& req, httplib::Response& res) {
        Json info = Json::parse(req.body, nullptr, false);
        std::string device = info.is_object() ? info.value("developerDeviceId", "") : "";
        // Held across lookup and insert, so two simultaneous logins from one device cannot get
        // different ids. A body that is not a JSON object leaves device empty, and such requests
        // share one player.
        std::lock_guard lock(mutex_);
        std::string kvuid;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT kvuid FROM players WHERE device = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, device.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) kvuid = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        if (kvuid.empty()) {
            // Shared by all logins, so it may only be used under the lock taken above.
            static std::mt19937_64 random{std::random_device{}()};
            kvuid = NewPlayerId(random);
            sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO players(device, kvuid) VALUES(?, ?)", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, device.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, kvuid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        // The id alone: the client reads the first member only.
        json(res, Json{{"kvuid", kvuid}});
    });
    // Answers with the document's address, not its content: the client needs a second request to
    // get the settings.
    http.Post("/" + options_.configPath, [this, message](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        message(res, BaseUrl() + "config/" + documentName_ + ".json");
    });
    // The pattern limits which names can be served: a document name with a dot or a space would be
    // handed out by the config route but not matched here.
    http.Get(R"(/config/([A-Za-z0-9_-]+)\.json)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (req.matches[1] != documentName_) {
            res.status = 404;
            return;
        }
        res.set_content(documentJson_, "application/json");
    });
    // The proxy fetches only this backend's own documents: anything else is refused, so it
    // cannot be turned into a way to reach other hosts.
    http.Get("/game/proxy", [this](const httplib::Request& req, httplib::Response& res) {
        std::string link = req.get_param_value("link");
        std::string own = BaseUrl() + "config/";
        std::lock_guard lock(mutex_);
        // The whole link must match, so an earlier document name or another spelling of the host
        // gets 400 too.
        if (link != own + documentName_ + ".json") {
            res.status = 400;
            res.set_content("the proxy serves this backend's documents only", "text/plain");
            return;
        }
        res.set_content(documentJson_, "application/json");
    });
    http.Post("/" + options_.trackingPath, [this, message](const httplib::Request& req, httplib::Response& res) {
        // StoreEvents takes the lock itself, so this route must not. The reply is "ok" even when
        // the body held no usable events.
        StoreEvents("tracking", req.body);
        message(res, "ok");
    });
    http.Post("/tracking/xpromo", [this, message](const httplib::Request& req, httplib::Response& res) {
        StoreEvents("xpromo", req.body);
        message(res, "ok");
    });
    http.Post("/tracking/impression", [message](const httplib::Request&, httplib::Response& res) { message(res, "ok"); });
    http.Post("/player/push/registration", [message](const httplib::Request&, httplib::Response& res) { message(res, "ok"); });
    http.Post("/rc/build", [this, message](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        message(res, options_.latestBuild);
    });
    http.Post("/player/promo/fetch/v2", [this](const httplib::Request&, httplib::Response& res) {
        static const char* names[] = {"Paper Boats", "Lantern Night", "Kite Hill"};
        // Starting from an array makes zero promotions come out as [] and not null.
        Json list = Json::array();
        for (int i = 0; i < options_.promotions; ++i) {
            std::string n = std::to_string(i);
            list.push_back({{"imageLink", BaseUrl() + "promo/image/" + n + ".png"},
                            {"clickedLink", BaseUrl() + "promo/link/click/" + n},
                            {"name", names[i % 3]},
                            {"impressionLink", BaseUrl() + "promo/link/impression/" + n},
                            {"campaignId", "dev-campaign-" + n},
                            {"bundleId", "com.example.promo" + n},
                            {"appId", "app" + n},
                            {"resolution", "256x256"}});
        }
        res.set_content(list.dump(), "application/json");
    });
    http.Get(R"(/promo/image/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
        // The pattern lets only digits through, so just the upper bound needs a test.
        size_t i = std::stoul(req.matches[1]);
        if (i >= images_.size()) {
            res.status = 404;
            return;
        }
        res.set_content(reinterpret_cast<const char*>(images_[i].data()), images_[i].size(), "image/png");
    });
    http.Get(R"(/promo/link/(click|impression)/(\d+))", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    // Faults can be changed while the game runs: POST /control/fault?endpoint=auth&mode=500
    http.Post("/control/fault", [this](const httplib::Request& req, httplib::Response& res) {
        auto fault = ParseFault(req.get_param_value("mode"));
        std::string endpoint = req.get_param_value("endpoint");
        // Checked here because SetFault accepts any name, and a misspelt one would otherwise
        // report "ok" and do nothing.
        bool known = std::find(EndpointNames().begin(), EndpointNames().end(), endpoint) != EndpointNames().end();
        if (!fault || !known) {
            res.status = 400;
            res.set_content("endpoint and mode must be known names", "text/plain");
            return;
        }
        SetFault(endpoint, *fault);
        res.set_content("ok", "text/plain");
    });
}

// The routes and the closed port are set up before the server listens, so the first request
// already finds them. Binding happens on the caller's thread, which lets a busy port be reported
// as 0 with a reason.
int Server::Start() {
    if (!error_.empty()) return 0;
    http_ = std::make_unique<httplib::Server>();
    closedPort_ = FindClosedPort();
    Routes();
    // Port 0 asks the system for a free port and stores the one received. Failure in either branch
    // gives a value below 1.
    port_ = options_.port == 0 ? http_->bind_to_any_port(options_.host)
                               : (http_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port_ <= 0) {
        error_ = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        port_ = 0;
        return 0;
    }
    // The loop after this waits until the server runs, so the caller can connect as soon as Start
    // returns; stopping_ ends the wait too.
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    while (!http_->is_running() && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

// Start already serves on thread_, so this only blocks until that thread ends. False means that
// Error() holds the reason.
bool Server::Run() {
    if (!Start()) return false;
    thread_.join();
    return true;
}

void Server::Stop() {
    // Set before stopping the server so that stalled handlers give their workers back within about
    // 20 ms, not after their full wait. A second call finds no thread to join. Nothing sets the
    // flag back, so later stalls would end at once.
    stopping_ = true;
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace DevBackend

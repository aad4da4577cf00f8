#pragma once
// A development stand-in for the publisher's backend: every endpoint the game's SDK calls,
// answered the way the real service answers, on loopback, with what it receives kept in
// SQLite. Each endpoint can be told to fail (refuse, time out, answer 500, send garbage or a
// truncated body, or answer slowly) so the game's fallbacks run over real HTTP.
//
// Endpoint names used by faults and queries: "auth", "config", "tracking", "xpromo",
// "impression", "promo", "build", "push" (the POST endpoints), "document" (the configuration
// document), "proxy", "image" (promotion images) and "link" (promotion tracking links).
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}
struct sqlite3;

namespace DevBackend {

enum class Fault { none, refuse, timeout, serverError, garbage, truncated, slow };

// "refuse", "timeout", "500", "garbage", "truncated", "slow", "none"; nullopt for anything else.
std::optional<Fault> ParseFault(const std::string& text);
const char* FaultName(Fault fault);
const std::vector<std::string>& EndpointNames();
// The PNG sprite sheet of promotion `index`: 4 x 2 cells of 256 pixels, a disc going round.
std::vector<unsigned char> PromotionSheet(int index);

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;                        // 0: an ephemeral port
    std::string database = ":memory:";   // an SQLite file, or memory
    std::string authPath = "player/authen";
    std::string configPath = "rc/config";
    std::string trackingPath = "tracking/event";
    int slowMilliseconds = 1500;         // how long "slow" waits before answering
    int stallMilliseconds = 8000;        // how long "timeout" holds a request unanswered
    std::string latestBuild = "1";       // what the version check answers
    int promotions = 2;                  // promotions handed out by the fetch
};

class Server {
public:
    explicit Server(Options options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and serves on a thread; returns the port, or 0 (with the reason in Error()).
    int Start();
    // Serves on the calling thread until Stop (for the command line).
    bool Run();
    void Stop();
    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT/": what the game's apiURL decodes to.
    std::string BaseUrl() const;

    void SetFault(const std::string& endpoint, Fault fault);
    void ClearFaults();
    // Replaces the configuration document; a new name makes the config endpoint hand out a
    // new URL, as when the publisher publishes a new configuration.
    void SetConfigDocument(const std::string& name, const std::string& json);
    void SetLatestBuild(const std::string& build);

    // What was received.
    int Requests(const std::string& endpoint) const;
    std::vector<std::string> Bodies(const std::string& endpoint) const;
    // Distinct tracking events by their id, and how many times events arrived in all.
    std::vector<std::string> EventIds() const;
    int EventReceipts() const;

private:
    struct Answer;
    void Routes();
    void Record(const std::string& endpoint, const std::string& method, const std::string& body);
    void StoreEvents(const std::string& route, const std::string& body);
    Fault FaultOf(const std::string& endpoint) const;
    bool Stall(int milliseconds) const;

    Options options_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    int closedPort_ = 0;
    std::string error_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Fault> faults_;
    std::string documentName_ = "current";
    std::string documentJson_;
    std::vector<std::vector<unsigned char>> images_;
};

}  // namespace DevBackend

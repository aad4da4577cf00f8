// Real HTTP on loopback: a cpp-httplib server on an ephemeral port, requests driven by frames.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/World.h"
#include "engine/platform/BinaryObject.h"
#include "engine/platform/DeviceFacts.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Paths.h"
#include "engine/platform/WebRequest.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace Engine;
using namespace std::chrono_literals;

namespace {

// Exercises web requests, binary records, device facts and the desktop bridge against real
// sockets, a temporary folder and environment variables. In the HTTP tests a loopback server
// answers on threads of its own, while the test sends a request and steps the world until it ends;
// results are read after that stepping. The server leaves the headers it saw in plain string
// members, which the tests read once the request has finished. The remaining tests need no server
// and check exact error texts, an id that stays the same, and which links reach the opener.
class LoopbackServer {
public:
    LoopbackServer() {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi there", "text/plain"); });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // Up to 40 naps of 100 ms, so the answer takes about four seconds, well past the
        // one-second time-out used below. Looking at the flag between naps lets the server shut
        // down without sitting out the rest.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 40 && !stopping; ++i) std::this_thread::sleep_for(100ms);
            res.set_content("late", "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300000, 'x'), "application/octet-stream");
        });
        server.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // The angle brackets tell an empty value, recorded as "<>", from a header that was not
            // sent at all, recorded as "none".
            lastToken = req.has_header("Korvane-Token") ? "<" + req.get_header_value("Korvane-Token") + ">" : "none";
            lastType = req.has_header("Content-Type") ? req.get_header_value("Content-Type") : "none";
            res.set_content(req.body, "text/plain");
        });
        // Binding happens before the thread starts, so the port is already known when Url is first
        // called.
        port = server.bind_to_any_port("127.0.0.1");
        // The constructor then waits for the accept loop to run, so neither a request nor an early
        // stop can get ahead of it.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        // The flag goes first so that a /slow handler still napping returns soon; stop then ends
        // the accept loop, and join must follow because destroying a joinable std::thread
        // terminates the program.
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    // Atomic because a handler thread reads it while the test's thread sets it.
    std::atomic<bool> stopping{false};
    std::string lastToken, lastType;
};

// Steps frames until the request ends or ten real seconds pass.
void StepUntilDone(World& world, const std::shared_ptr<WebRequest>& request) {
    // The deadline turns a request that never ends into failed expectations in the caller instead
    // of a hung test run. Running out of time is not reported here.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
        world.Step();
        std::this_thread::sleep_for(1ms);
    }
}

}  // namespace

TEST(WebRequest, AnswersArriveThroughTheFrameLoop) {
    LoopbackServer server;
    World world;
    auto ok = WebRequest::Get(server.Url("/hello"));
    auto missing = WebRequest::Get(server.Url("/missing"));
    ok->Send();
    missing->Send();
    // Checked before any frame has been stepped, so a request that completed synchronously would
    // show up here.
    EXPECT_FALSE(ok->isDone()) << "a request must not finish inside Send";
    StepUntilDone(world, ok);
    StepUntilDone(world, missing);
    EXPECT_EQ(ok->result(), WebRequestResult::success);
    EXPECT_EQ(ok->responseCode(), 200);
    EXPECT_EQ(ok->text(), "hi there");
    // A 404 is still an answer: it counts as an HTTP error with its code kept, not as a network
    // error.
    EXPECT_TRUE(missing->isHttpError());
    EXPECT_FALSE(missing->isNetworkError());
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(HttpClient::Of(world).InFlight(), 0u);
}

TEST(WebRequest, PostCarriesBodyAndOnlyTheHeadersAskedFor) {
    LoopbackServer server;
    World world;
    auto withBody = WebRequest::Post(server.Url("/echo"), R"({"a":1})");
    withBody->SetRequestHeader("Korvane-Token", "t0k");
    withBody->SetRequestHeader("Content-Type", "application/json");
    withBody->Send();
    StepUntilDone(world, withBody);
    EXPECT_EQ(withBody->text(), R"({"a":1})");
    EXPECT_EQ(server.lastToken, "<t0k>");
    EXPECT_EQ(server.lastType, "application/json");

    // The second request overwrites what the handler recorded for the first, so "none" below shows
    // that the headers were absent from this request.
    auto bare = WebRequest::Post(server.Url("/echo"));
    bare->Send();
    StepUntilDone(world, bare);
    EXPECT_EQ(bare->result(), WebRequestResult::success);
    EXPECT_EQ(server.lastToken, "none");
    EXPECT_EQ(server.lastType, "none") << "a POST without a body carries no Content-Type";
}

// The bytes of one request as they reach a bare socket (the server library drops empty headers).
std::string RawRequestOf(const std::function<void(const std::string& url)>& send) {
    // The address is zeroed, so bind asks for port 0 and the kernel picks a free one; getsockname
    // then reads back which port that was.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener, 1);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string raw;
    // accept blocks, so it gets its own thread while the callback steps frames on this one. The
    // callback has to connect, or accept does not return and neither does the join below. The join
    // also makes it sound to read raw here without a lock.
    std::thread peer([&] {
        int c = accept(listener, nullptr, nullptr);
        char buffer[4096];
        ssize_t got = recv(c, buffer, sizeof buffer, 0);
        if (got > 0) raw.assign(buffer, got);
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        // The leading :: is needed because the parameter named send hides the socket function. One
        // byte is taken off the size so the terminating NUL is not sent, and the zero
        // Content-Length tells the client that the answer is complete.
        ssize_t sent = ::send(c, answer, sizeof answer - 1, 0);
        (void)sent;
        close(c);
    });
    send("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    peer.join();
    close(listener);
    return raw;
}

TEST(WebRequest, AnEmptyHeaderValueIsSentEmpty) {
    World world;
    std::string raw = RawRequestOf([&](const std::string& url) {
        auto request = WebRequest::Post(url);
        request->SetRequestHeader("Korvane-Token", "");
        request->Send();
        StepUntilDone(world, request);
    });
    // The line breaks on both sides pin the whole header line: the name, the colon and nothing
    // after it.
    EXPECT_NE(raw.find("\r\nKorvane-Token:\r\n"), std::string::npos) << raw;
    EXPECT_EQ(raw.find("Content-Type"), std::string::npos) << raw;
}

// A loopback port with nothing listening on it.
int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding port 0 yields a free port number; the socket is closed without ever calling listen,
    // so a connection to that port is refused.
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

TEST(WebRequest, FailuresAreFlaggedNotHidden) {
    LoopbackServer server;
    World world;
    int closedPort = ClosedPort();
    auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    auto timedOut = WebRequest::Get(server.Url("/slow"));
    timedOut->timeout = 1;
    auto tooBig = WebRequest::Get(server.Url("/big"));
    // The handler takes 1000 bytes while /big sends 300000, so the transfer fails in the handling
    // of the data rather than in the connection.
    tooBig->downloadHandler = std::make_shared<DownloadHandlerBuffer>(1000);
    auto fileUrl = WebRequest::Get("file:///etc/hostname");
    auto redirected = WebRequest::Get(server.Url("/redirect-to-file"));
    // The port speaks plain HTTP, so the TLS handshake cannot succeed.
    auto tls = WebRequest::Get("https://127.0.0.1:" + std::to_string(server.port) + "/hello");
    std::vector<std::shared_ptr<WebRequest>> all{refused, timedOut, tooBig, fileUrl, redirected, tls};
    auto start = std::chrono::steady_clock::now();
    // All are sent before the first step, so they run side by side and the time measured below is
    // not the sum of six waits.
    for (auto& r : all) r->Send();
    for (auto& r : all) StepUntilDone(world, r);
    // Three seconds lies between the one-second time-out and the roughly four seconds /slow needs,
    // so waiting for the late answer would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "the one-second time-out was not kept";
    for (auto& r : all) {
        EXPECT_TRUE(r->isNetworkError()) << r->url << ": " << r->error();
        EXPECT_FALSE(r->error().empty()) << r->url;
        // The oversized download is exempt because it may hold text received before its limit was
        // reached.
        EXPECT_TRUE(r->text().empty() || r == tooBig) << r->url;
    }
    EXPECT_EQ(tooBig->result(), WebRequestResult::dataProcessingError);
}

TEST(WebRequest, ARoutineWaitsOnARequestAndFramesKeepRunning) {
    LoopbackServer server;
    World world;
    std::string got;
    int frames = 0;
    // The captures live in the closure, not in the coroutine frame, so the lambda is kept in a
    // named variable that outlives the routine.
    auto routine = [&]() -> Routine {
        auto request = WebRequest::Get(server.Url("/hello"));
        co_await request->SendWebRequest();
        got = request->text();
    };
    auto handle = world.routines().Start(routine());
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (world.routines().IsRunning(handle) && std::chrono::steady_clock::now() < deadline) {
        world.Step();
        ++frames;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(got, "hi there");
    EXPECT_GE(frames, 1);
}

TEST(WebRequest, ADestroyedRequestLeavesTheClient) {
    LoopbackServer server;
    World world;
    {
        // This is the test's one owning pointer, and /slow keeps the request unfinished, so the
        // count falls from 1 to 0 because the owner went away and not because an answer came.
        auto request = WebRequest::Get(server.Url("/slow"));
        request->Send();
        world.Step();
        EXPECT_EQ(HttpClient::Of(world).InFlight(), 1u);
    }
    EXPECT_EQ(HttpClient::Of(world).InFlight(), 0u);
    auto detached = WebRequest::Get(server.Url("/hello"));
    std::weak_ptr<WebRequest> watch = detached;
    // The move gives up the test's ownership; the weak pointer can then watch the request without
    // keeping it alive.
    WebRequest::SendDetached(std::move(detached));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline) {
        world.Step();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(watch.expired()) << "a detached request is released once it ends";
}

TEST(BinaryObject, RoundTripsAndRefusesWhatItCannotRead) {
    Json record = {{"cfgId", "abc"}, {"level", 10}, {"on", true}, {"list", {1, 2, 3}}};
    Bytes bytes = EncodeBinaryObject("GameConfig", 1, record);
    auto back = DecodeBinaryObject(bytes, "GameConfig", 1, "'save.bin'");
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back.Value(), record);

    auto wrongKind = DecodeBinaryObject(bytes, "TrackingEvents", 1, "'tracking.bin'");
    EXPECT_EQ(wrongKind.Error(), "'tracking.bin' holds a GameConfig, not a TrackingEvents");
    // Written as version 3 and read by a reader that goes up to 2: newer data is refused with the
    // range named, not read in part.
    auto newer = DecodeBinaryObject(EncodeBinaryObject("GameConfig", 3, record), "GameConfig", 2, "'save.bin'");
    EXPECT_EQ(newer.Error(), "'save.bin' holds a GameConfig of version 3; this build reads versions 1 to 2");
    Bytes garbage{0xff, 0x00, 0x13, 0x37};
    EXPECT_FALSE(DecodeBinaryObject(garbage, "GameConfig", 1, "'save.bin'"));
    EXPECT_FALSE(DecodeBinaryObject({}, "GameConfig", 1, "'save.bin'"));
    Bytes truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
    EXPECT_FALSE(DecodeBinaryObject(truncated, "GameConfig", 1, "'save.bin'"));
    Bytes badText = EncodeBinaryObject("GameConfig", 1, {{"cfgId", "ok"}});
    // The end pointer leaves out the literal's NUL, so the search finds the two letters of the
    // value. Replacing the "o" leaves 0xc9 followed by "k", which is 0x6b and no continuation
    // byte.
    auto at = std::search(badText.begin(), badText.end(), std::begin("ok"), std::begin("ok") + 2);
    *at = 0xc9;  // a lone UTF-8 lead byte
    EXPECT_EQ(DecodeBinaryObject(badText, "GameConfig", 1, "'save.bin'").Error(), "'save.bin' holds text that is not UTF-8");
    Bytes deep(100000, 0x81);  // arrays of one element, nested far beyond any record
    // The decoder has to stop at a depth limit and say so; following all 100000 levels would be
    // the wrong way to find the input bad.
    auto tooDeep = DecodeBinaryObject(deep, "GameConfig", 1, "'save.bin'");
    EXPECT_NE(tooDeep.Error().find("nests deeper"), std::string::npos) << tooDeep.Error();
}

TEST(DeviceFacts, TheDesktopDeviceIdIsKeptAndReachabilityCanBePinned) {
    Testing::TempFolder folder;
    Paths::SetPersistentDataFolder(folder.Path());
    DesktopDeviceFacts facts;
    std::string id = facts.DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 36u);
    // A fresh object stands in for the restarted app.
    EXPECT_EQ(DesktopDeviceFacts().DeviceUniqueIdentifier(), id) << "the id must survive a restart";
    EXPECT_FALSE(facts.DeviceModel().empty());
    EXPECT_FALSE(facts.OperatingSystem().empty());
    EXPECT_FALSE(facts.SupportsAdvertisingId());
    DesktopDeviceFacts::SetReachabilityOverride([] { return NetworkReachability::notReachable; });
    EXPECT_EQ(facts.InternetReachability(), NetworkReachability::notReachable);
    // The override and the folder are static settings, so both are given empty values again before
    // other tests run in this process.
    DesktopDeviceFacts::SetReachabilityOverride({});
    Paths::SetPersistentDataFolder({});
}

TEST(NativeBridge, DesktopOpensOnlyWebAndStoreLinksAndTellsTheTerritory) {
    DesktopNativeBridge bridge;
    std::vector<std::string> spawned;
    // Replacing the opener records the links handed over and keeps the test from launching a
    // program.
    bridge.opener = [&](const std::string& url) {
        spawned.push_back(url);
        return true;
    };
    EXPECT_TRUE(bridge.OpenURL("market://details?id=a.b"));
    EXPECT_FALSE(bridge.OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(bridge.OpenURL("javascript:alert(1)"));
    EXPECT_EQ(spawned, std::vector<std::string>{"market://details?id=a.b"});
    // Refused links are listed too: three were asked for, one reached the opener.
    EXPECT_EQ(bridge.openedURLs.size(), 3u);
    bridge.installed.insert("com.other.game");
    EXPECT_TRUE(bridge.IsAppInstalled("com.other.game"));
    EXPECT_FALSE(bridge.IsAppInstalled("com.unknown"));
    // The territory is the part after the underscore, so es_ES.UTF-8 gives ES, while the plain C
    // locale has none and gives an empty string.
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    EXPECT_EQ(bridge.GetCountryCode(), "ES");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(bridge.GetCountryCode(), "");
    unsetenv("LC_ALL");
    bridge.ShowToast("Saved");
    EXPECT_EQ(Toast::Current().text, "Saved");
}

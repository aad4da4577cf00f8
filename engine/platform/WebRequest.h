#pragma once
// HTTP requests driven by the frame loop: a request is sent into the World's HttpClient, which
// polls every transfer once a frame (after Update, before routines resume) without ever
// blocking, so a routine that waits on a request resumes in the frame its answer arrived.
//
//   auto request = WebRequest::Post(url, body);
//   request->SetRequestHeader("Content-Type", "application/json");
//   request->timeout = 5;
//   co_await request->SendWebRequest();
//   if (request->isNetworkError() || request->isHttpError()) Log(request->error());
//
// Only http and https are spoken, redirects included: a URL handed out by a server can never
// read a local file or reach another protocol. TLS peers are always verified against the
// system's certificates; there is no way to switch that off. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace Engine {

class HttpClient;

// Receives a response body as it arrives, on the main thread, during the client's poll.
class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;
    // The length the server announced, when it announced one.
    virtual void ReceiveContentLength(std::int64_t length) {}
    // False stops the transfer: the request then fails with FailReason().
    virtual bool ReceiveData(std::span<const std::uint8_t> chunk) = 0;
    // The whole body arrived.
    virtual void CompleteContent() {}
    // The transfer failed or was aborted after the handler was created.
    virtual void Abort() {}
    virtual std::string FailReason() const { return "the download handler refused the data"; }
    // Receive-buffer size the transfer should use; 0 leaves the client's default.
    virtual std::size_t ReceiveBufferSize() const { return 0; }
};

// Keeps the body in memory, up to a limit (a larger body fails the request).
class DownloadHandlerBuffer : public DownloadHandler {
public:
    static constexpr std::size_t DEFAULT_LIMIT = 8u << 20;
    explicit DownloadHandlerBuffer(std::size_t limit = DEFAULT_LIMIT) : limit_(limit) {}
    bool ReceiveData(std::span<const std::uint8_t> chunk) override;
    std::string FailReason() const override;
    const std::string& text() const { return data_; }
    std::span<const std::uint8_t> data() const {
        return {reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size()};
    }

private:
    std::string data_;
    std::size_t limit_;
};

enum class WebRequestResult { inProgress, success, connectionError, protocolError, dataProcessingError };

class WebRequest {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    // `body` may be empty: a POST without a body.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body = {});
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    std::string url;
    std::string method = "GET";
    std::string body;
    int timeout = 0;  // whole seconds for the whole transfer; 0: none
    // Default: a DownloadHandlerBuffer.
    std::shared_ptr<DownloadHandler> downloadHandler;

    // A header sent with the request; an empty value is sent as an empty header.
    void SetRequestHeader(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return headers_; }
    const std::string* FindRequestHeader(std::string_view name) const;

    // Starts the transfer in the current World's client and returns something a routine can
    // co_await until it is done. Sending twice does nothing the second time.
    struct Awaiter;
    Awaiter SendWebRequest();
    void Send();
    // Sends, and the client keeps the request alive until it ends; the answer is not read.
    static void SendDetached(std::shared_ptr<WebRequest> request);
    // Stops the transfer; it ends as a connection error "aborted".
    void Abort();

    bool isDone() const { return result_ != WebRequestResult::inProgress; }
    WebRequestResult result() const { return result_; }
    bool isNetworkError() const {
        return result_ == WebRequestResult::connectionError || result_ == WebRequestResult::dataProcessingError;
    }
    bool isHttpError() const { return result_ == WebRequestResult::protocolError; }
    long responseCode() const { return responseCode_; }
    const std::string& error() const { return error_; }
    // The body kept by the default handler; empty with another handler.
    const std::string& text() const;
    bool isSent() const { return sent_; }

private:
    friend class HttpClient;
    friend struct WebRequestTransfer;
    WebRequest() = default;
    void Finish(WebRequestResult result, long code, std::string error);

    std::vector<std::pair<std::string, std::string>> headers_;
    HttpClient* client_ = nullptr;
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    char errorBuffer_[256] = {};
    bool sent_ = false;
    bool lengthReported_ = false;
    WebRequestResult result_ = WebRequestResult::inProgress;
    long responseCode_ = 0;
    std::string error_;
};

struct WebRequest::Awaiter {
    std::shared_ptr<WebRequest> request;
    bool await_ready() const noexcept { return !request || request->isDone(); }
    void await_suspend(Routine::Handle h) {
        RoutineState& s = *h.promise().state;
        s.wait = RoutineWait::condition;
        s.condition = [r = request] { return r->isDone(); };
    }
    void await_resume() const noexcept {}
};

// Waits until the request has ended (at once when it has); sends it when not yet sent.
inline WebRequest::Awaiter WaitForRequest(const std::shared_ptr<WebRequest>& request) {
    if (request && !request->isSent()) request->Send();
    return WebRequest::Awaiter{request};
}

// The transfers of one World. Created on first use; polls from the update phase.
class HttpClient : public WorldSubsystem {
public:
    explicit HttpClient(World& world);
    ~HttpClient() override;
    static HttpClient& Of(World& world) { return world.Subsystem<HttpClient>(); }

    void Start(WebRequest& request);
    // Advances every transfer without waiting; finished requests are marked done.
    void Poll();
    std::size_t InFlight() const { return active_.size(); }

private:
    friend class WebRequest;
    void Remove(WebRequest& request);
    void* multi_ = nullptr;
    World& world_;
    int handler_ = 0;
    std::vector<WebRequest*> active_;
    std::vector<std::shared_ptr<WebRequest>> detached_;
};

}  // namespace Engine

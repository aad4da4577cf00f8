/*
 * Runs HTTP transfers on one libcurl multi handle per World. Send() passes the request to Start(),
 * which configures an easy handle and lists it in `active_`; Poll() then advances the transfers
 * each update phase, feeds body chunks to the download handler through Write(), and records the
 * outcome with Finish(). `client_` is set only while a transfer is registered, and Remove() clears
 * it. The client holds plain pointers to active requests, so a request's destructor must
 * unregister it; only detached requests are owned by the client.
 */
#include "engine/platform/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"

namespace Engine {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

struct WebRequestTransfer {
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<WebRequest*>(user);
        size_t bytes = size * count;
        // Claiming every byte discards the body; a smaller count would make libcurl fail the
        // transfer.
        if (!request->downloadHandler) return bytes;
        // The length is known once headers are in, so it is reported just before the first chunk.
        // A response without a body never reports one, and -1 means the server announced none.
        if (!request->lengthReported_) {
            request->lengthReported_ = true;
            curl_off_t length = -1;
            curl_easy_getinfo(static_cast<CURL*>(request->easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length >= 0) request->downloadHandler->ReceiveContentLength(length);
        }
        // A refusal ends the transfer with CURLE_WRITE_ERROR, which Poll() turns into
        // dataProcessingError with the handler's FailReason().
        if (!request->downloadHandler->ReceiveData({reinterpret_cast<const std::uint8_t*>(data), bytes})) {
            return CURL_WRITEFUNC_ERROR;
        }
        return bytes;
    }
};

bool DownloadHandlerBuffer::ReceiveData(std::span<const std::uint8_t> chunk) {
    // Tested before appending, so a refused chunk leaves the kept data unchanged. With a limit of
    // 10 and 8 bytes held, a chunk of 2 fits and one of 3 is refused.
    if (data_.size() + chunk.size() > limit_) return false;
    data_.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return true;
}

std::string DownloadHandlerBuffer::FailReason() const {
    return "the body is larger than " + std::to_string(limit_) + " bytes";
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    std::shared_ptr<WebRequest> r(new WebRequest());
    r->url = std::move(url);
    r->method = "GET";
    r->downloadHandler = std::make_shared<DownloadHandlerBuffer>();
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body) {
    std::shared_ptr<WebRequest> r = Get(std::move(url));
    r->method = "POST";
    r->body = std::move(body);
    return r;
}

WebRequest::~WebRequest() {
    // Order matters: libcurl wants an easy handle out of its multi handle before cleanup, and the
    // header list must outlive the handle that points to it.
    if (client_) client_->Remove(*this);
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    for (auto& [n, v] : headers_) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    headers_.emplace_back(std::move(name), std::move(value));
}

const std::string* WebRequest::FindRequestHeader(std::string_view name) const {
    for (auto& [n, v] : headers_) {
        if (n == name) return &v;
    }
    return nullptr;
}

const std::string& WebRequest::text() const {
    if (auto* buffer = dynamic_cast<DownloadHandlerBuffer*>(downloadHandler.get())) return buffer->text();
    return EmptyText();
}

WebRequest::Awaiter WebRequest::SendWebRequest() {
    // An aliasing shared_ptr with an empty owner: it points at this request but counts no
    // reference. The caller must hold the request until the wait ends.
    Send();
    // The awaiter keeps no ownership beyond the caller's: a request is released with the
    // routine that holds it.
    return Awaiter{std::shared_ptr<WebRequest>(std::shared_ptr<WebRequest>{}, this)};
}

void WebRequest::Send() {
    if (sent_) return;
    sent_ = true;
    World* world = World::Current();
    if (!world) {
        // Finishing here makes isDone() true, so an awaiting routine continues instead of waiting
        // for a poll that never comes.
        Finish(WebRequestResult::connectionError, 0, "no world to run the request in");
        return;
    }
    HttpClient::Of(*world).Start(*this);
}

void WebRequest::SendDetached(std::shared_ptr<WebRequest> request) {
    if (!request) return;
    request->Send();
    // A null `client_` means the request failed to start or has already ended; it is then not kept
    // and goes with the caller's last reference.
    if (request->client_) request->client_->detached_.push_back(std::move(request));
}

void WebRequest::Abort() {
    if (isDone()) return;
    // Aborting an unsent request also marks it sent, so a later Send() cannot start it.
    if (!sent_) sent_ = true;
    if (client_) client_->Remove(*this);
    if (downloadHandler) downloadHandler->Abort();
    Finish(WebRequestResult::connectionError, responseCode_, "aborted");
}

void WebRequest::Finish(WebRequestResult result, long code, std::string error) {
    result_ = result;
    responseCode_ = code;
    error_ = std::move(error);
}

HttpClient::HttpClient(World& world) : world_(world) {
    GlobalInit();
    multi_ = curl_multi_init();
    handler_ = world_.AddPhaseHandler(FramePhase::update, [this] { Poll(); });
}

HttpClient::~HttpClient() {
    world_.RemovePhaseHandler(handler_);
    // Dropping detached requests can run their destructors, which call Remove() and edit
    // `active_`. The loop below then ends the requests owned elsewhere, over a copy because
    // Remove() erases from the list.
    detached_.clear();
    for (WebRequest* r : std::vector<WebRequest*>(active_)) {
        Remove(*r);
        r->Finish(WebRequestResult::connectionError, 0, "the client shut down");
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::Start(WebRequest& request) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        request.Finish(WebRequestResult::connectionError, 0, "cannot create a transfer");
        return;
    }
    // Stored before anything else can fail, so the request's destructor frees the handle on every
    // later path.
    request.easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Poll() gets from a finished easy handle back to its request through this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequestTransfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    if (request.timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(request.timeout));
    if (request.downloadHandler) {
        if (std::size_t size = request.downloadHandler->ReceiveBufferSize()) {
            curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(size));
        }
    }
    if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl does not copy the body, so `body` must stay unchanged until the transfer ends.
        // The explicit size lets it contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.method != "GET") {
        // Replaces only the method word. POSTFIELDS below makes libcurl send a body, as for a
        // POST, under that method.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }
    }
    // No "Expect: 100-continue" round trip, and no Content-Type unless the caller sets one.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    bool hasContentType = false;
    for (auto& [name, value] : request.headers_) {
        // libcurl reads "Name:" as an order to drop the header and "Name;" as an empty one, so
        // X-Tag with no value becomes "X-Tag;".
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
        if (strcasecmp(name.c_str(), "Content-Type") == 0) hasContentType = true;
    }
    if (!hasContentType) list = curl_slist_append(list, "Content-Type:");
    request.headerList_ = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        request.Finish(WebRequestResult::connectionError, 0, "cannot start the transfer");
        return;
    }
    // Set only after the multi handle accepted the transfer, so a failed start leaves nothing to
    // unregister.
    request.client_ = this;
    active_.push_back(&request);
}

// Unregisters the transfer but leaves the easy handle to the request's destructor. For a request
// not in `active_` it only clears the link.
void HttpClient::Remove(WebRequest& request) {
    auto it = std::find(active_.begin(), active_.end(), &request);
    if (it != active_.end()) {
        active_.erase(it);
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
    }
    request.client_ = nullptr;
}

void HttpClient::Poll() {
    if (!active_.empty()) {
        int running = 0;
        curl_multi_perform(static_cast<CURLM*>(multi_), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            WebRequest* request = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &request);
            if (!request) continue;
            // Result and status are copied out first because `msg` does not survive removing the
            // handle from the multi handle.
            CURLcode code = msg->data.result;
            long status = 0;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            Remove(*request);
            DownloadHandler* handler = request->downloadHandler.get();
            if (code == CURLE_WRITE_ERROR && handler) {
                handler->Abort();
                request->Finish(WebRequestResult::dataProcessingError, status, handler->FailReason());
            } else if (code != CURLE_OK) {
                if (handler) handler->Abort();
                // The error buffer holds the more specific text when libcurl filled it; otherwise
                // the generic text for the code is used.
                std::string text = request->errorBuffer_[0] ? request->errorBuffer_ : curl_easy_strerror(code);
                request->Finish(WebRequestResult::connectionError, status, std::move(text));
            } else {
                // An HTTP error is still a complete transfer: a 404 completes the handler, keeps
                // its body readable and ends as protocolError with "HTTP/1.1 404", while 399 would
                // count as success.
                if (handler) handler->CompleteContent();
                if (status >= 400) {
                    request->Finish(WebRequestResult::protocolError, status, "HTTP/1.1 " + std::to_string(status));
                } else {
                    request->Finish(WebRequestResult::success, status, {});
                }
            }
        }
    }
    // Runs even with no active transfers, since an aborted detached request has already left
    // `active_` and is released here.
    std::erase_if(detached_, [](const std::shared_ptr<WebRequest>& r) { return r->isDone(); });
}

}  // namespace Engine

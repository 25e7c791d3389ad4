#include "thread_http_objects.h"

#include <algorithm>
#include <string>

namespace lxsuite::base {

namespace {

template <class T, class I>
std::unique_ptr<T> takeOut(std::deque<std::unique_ptr<T>>& list, I* wanted) {
    auto found = std::find_if(list.begin(), list.end(),
                              [wanted](const auto& item) { return static_cast<I*>(item.get()) == wanted; });
    if (found == list.end()) {
        return nullptr;
    }
    std::unique_ptr<T> item = std::move(*found);
    list.erase(found);
    return item;
}

template <class T>
T* keep(std::deque<std::unique_ptr<T>>& list, std::unique_ptr<T> item) {
    T* raw = item.get();
    list.push_back(std::move(item));
    if (list.size() > ThreadHttpObjects::kMaxPending) {
        list.pop_front();
    }
    return raw;
}

}  // namespace

ThreadHttpObjects& ThreadHttpObjects::current() {
    thread_local ThreadHttpObjects objects;
    return objects;
}

HttpHeaders* ThreadHttpObjects::newHeaders() { return keep(headers_, std::make_unique<HttpHeaders>()); }

HttpRequest* ThreadHttpObjects::newRequest(IHttpHeaders* headers, const char* body, int64_t length) {
    std::unique_ptr<HttpHeaders> owned;
    if (headers) {
        owned = takeOut(headers_, headers);
        if (!owned) {
            return nullptr;
        }
    }
    std::string bytes = body && length > 0 ? std::string(body, static_cast<size_t>(length)) : std::string();
    return keep(requests_, std::make_unique<HttpRequest>(std::move(owned), std::move(bytes)));
}

std::unique_ptr<HttpRequest> ThreadHttpObjects::takeRequest(IHttpRequest* request) {
    // The previous exchange's request may be sent again.
    if (lastRequest_ && static_cast<IHttpRequest*>(lastRequest_.get()) == request) {
        return std::move(lastRequest_);
    }
    return takeOut(requests_, request);
}

HttpResponse* ThreadHttpObjects::exchange(int32_t method, const char* url, IHttpRequest* request) {
    std::unique_ptr<HttpRequest> sent;
    if (request) {
        sent = takeRequest(request);
    }
    lastResponse_.reset();
    lastRequest_.reset();
    if (request && !sent) {
        lastResponse_ = std::make_unique<HttpResponse>(kHttpBadArgument, 0, url ? url : "", "");
    } else {
        lastResponse_ = performHttp(method, url, sent.get(), configuredTimeouts());
    }
    lastRequest_ = std::move(sent);
    ++exchanges_;
    return lastResponse_.get();
}

}  // namespace lxsuite::base

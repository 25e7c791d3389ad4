#include "http_client.h"

#include <windows.h>
#include <winhttp.h>

#include <string>
#include <vector>

#include "windows_text.h"

namespace lxsuite::base {

namespace {

// Larger answers are cut off with a failed result; nobody here expects them.
constexpr size_t kMaxResponseBytes = 16 * 1024 * 1024;

class Internet {
public:
    explicit Internet(HINTERNET handle) : handle_(handle) {}
    ~Internet() {
        if (handle_) ::WinHttpCloseHandle(handle_);
    }
    Internet(const Internet&) = delete;
    Internet& operator=(const Internet&) = delete;
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

std::unique_ptr<HttpResponse> failed(DWORD code, const char* url) {
    return std::make_unique<HttpResponse>(static_cast<int32_t>(code), 0, url ? url : "", "");
}

int clampMs(int64_t ms) { return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms); }

struct Target {
    bool secure = false;
    INTERNET_PORT port = 0;
    std::wstring host;
    std::wstring path;  // path and query
};

bool parseUrl(const std::wstring& url, Target& target) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
    if (!parts.lpszHostName || parts.dwHostNameLength == 0) return false;
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    target.port = parts.nPort;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    if (parts.lpszUrlPath) target.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.path.empty()) target.path = L"/";
    return true;
}

std::wstring headerBlock(const HttpRequest* request) {
    std::wstring block;
    if (!request) return block;
    for (const auto& [name, value] : request->headerSet().entries()) {
        block += toWide(name);
        block += L": ";
        block += toWide(value);
        block += L"\r\n";
    }
    return block;
}

}  // namespace

const int32_t kHttpBadArgument = ERROR_INVALID_PARAMETER;

std::string httpFailureText(int32_t resultCode) {
    switch (static_cast<DWORD>(resultCode)) {
        case ERROR_WINHTTP_TIMEOUT:
            return "timed out";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "the server name does not resolve";
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "cannot connect to the server";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the TLS check of the server failed";
        default:
            return "WinHTTP error " + std::to_string(resultCode);
    }
}

std::unique_ptr<HttpResponse> performHttp(int32_t method, const char* url, const HttpRequest* request,
                                          const HttpTimeouts& timeouts) {
    if (!url || !*url) return failed(ERROR_WINHTTP_INVALID_URL, url);
    if (method != kHttpGet && method != kHttpPost) return failed(ERROR_INVALID_PARAMETER, url);
    Target target;
    if (!parseUrl(toWide(url), target)) return failed(ERROR_WINHTTP_UNRECOGNIZED_SCHEME, url);

    const Internet session(::WinHttpOpen(L"lxsuite", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                         WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return failed(::GetLastError(), url);
    // WinHTTP has no limit for the whole exchange: each send and receive
    // gets the total instead.
    const int connectMs = clampMs(timeouts.connectMs);
    const int totalMs = clampMs(timeouts.totalMs);
    if (!::WinHttpSetTimeouts(session.get(), connectMs, connectMs, totalMs, totalMs))
        return failed(::GetLastError(), url);
    const Internet connection(::WinHttpConnect(session.get(), target.host.c_str(), target.port, 0));
    if (!connection) return failed(::GetLastError(), url);
    const Internet exchange(::WinHttpOpenRequest(
        connection.get(), method == kHttpPost ? L"POST" : L"GET", target.path.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!exchange) return failed(::GetLastError(), url);
    // Certificates and host names stay verified: no security flag is ever
    // lowered here.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    if (!::WinHttpSetOption(exchange.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy))
        return failed(::GetLastError(), url);
    const std::wstring headers = headerBlock(request);
    if (!headers.empty() &&
        !::WinHttpAddRequestHeaders(exchange.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        return failed(::GetLastError(), url);
    }
    static const std::string kNoBody;
    const std::string& sent = method == kHttpPost && request ? request->bodyBytes() : kNoBody;
    if (sent.size() > 0xffffffffu) return failed(ERROR_INVALID_PARAMETER, url);
    const auto length = static_cast<DWORD>(sent.size());
    void* bodyData = length ? const_cast<char*>(sent.data()) : WINHTTP_NO_REQUEST_DATA;
    if (!::WinHttpSendRequest(exchange.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, bodyData, length, length, 0) ||
        !::WinHttpReceiveResponse(exchange.get(), nullptr)) {
        return failed(::GetLastError(), url);
    }
    DWORD status = 0;
    DWORD statusSize = sizeof status;
    if (!::WinHttpQueryHeaders(exchange.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX)) {
        return failed(::GetLastError(), url);
    }
    std::string body;
    DWORD code = 0;
    for (;;) {
        DWORD available = 0;
        if (!::WinHttpQueryDataAvailable(exchange.get(), &available)) {
            code = ::GetLastError();
            break;
        }
        if (available == 0) break;
        if (body.size() + available > kMaxResponseBytes) {
            code = ERROR_INSUFFICIENT_BUFFER;
            break;
        }
        const size_t start = body.size();
        body.resize(start + available);
        DWORD read = 0;
        if (!::WinHttpReadData(exchange.get(), body.data() + start, available, &read)) {
            code = ::GetLastError();
            body.resize(start);
            break;
        }
        body.resize(start + read);
        if (read == 0) break;
    }
    return std::make_unique<HttpResponse>(static_cast<int32_t>(code), static_cast<int32_t>(status), url,
                                          std::move(body));
}

}  // namespace lxsuite::base

// libcurl's entry points the HTTP client uses, opened on first use (on the
// HTTP worker, so neither curl nor its TLS stack is loaded at start).
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine::backend {

// Members drop the curl_ prefix: curl's type-checking macros would take
// `api.curl_easy_setopt(...)` for a call of their own.
#define BRINDLE_CURL_ENTRY_POINTS(X)                                                                        \
    X(global_init) X(multi_init) X(multi_cleanup) X(multi_wakeup) X(multi_perform) X(multi_info_read)      \
    X(multi_timeout) X(multi_poll) X(multi_add_handle) X(multi_remove_handle) X(easy_init) X(easy_cleanup) \
    X(easy_setopt) X(easy_getinfo) X(easy_strerror)

struct CurlApi {
#define BRINDLE_CURL_MEMBER(name) decltype(&curl_##name) name = nullptr;
    BRINDLE_CURL_ENTRY_POINTS(BRINDLE_CURL_MEMBER)
#undef BRINDLE_CURL_MEMBER
};

// Opens `soname` once per process (curl_global_init included, on the calling
// thread); null, with the reason in `problem`, when it cannot be had.
const CurlApi* curlApi(const std::string& soname, std::string& problem);
// The libcurl the program was built against.
const char* curlSoname();

}  // namespace engine::backend

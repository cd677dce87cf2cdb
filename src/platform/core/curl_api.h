#pragma once
// libcurl, opened when the first download starts.

#include <curl/curl.h>

#include <string>

#include "platform/core/shared_library.h"

namespace ef {

#define EF_CURL_FUNCTIONS(X) \
    X(curl_global_init)      \
    X(curl_easy_init)        \
    X(curl_easy_setopt)      \
    X(curl_easy_getinfo)     \
    X(curl_easy_perform)     \
    X(curl_easy_cleanup)     \
    X(curl_easy_strerror)    \
    X(curl_url)              \
    X(curl_url_set)          \
    X(curl_url_get)          \
    X(curl_url_cleanup)      \
    X(curl_free)

struct CurlApi {
    EF_CURL_FUNCTIONS(EF_API_POINTER)
};

/// The library's functions, opened on the first call (thread-safe); nullptr when libcurl is not
/// installed, with `error` naming the library.
const CurlApi* curlApi(std::string& error);

}  // namespace ef

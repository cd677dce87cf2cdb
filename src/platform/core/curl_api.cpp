/*
 * Opens libcurl once per process and hands out the same table afterwards.
 */
#include "platform/core/curl_api.h"

namespace ef {

const CurlApi* curlApi(std::string& error) {
    static const LoadedApi<CurlApi> loaded = EF_LOAD_API(CurlApi, "libcurl.so.4", EF_CURL_FUNCTIONS);
    return loaded.get(error);
}

}  // namespace ef

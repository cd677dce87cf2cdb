/*
 * Checks the run-time loading of shared libraries at three levels: binding one function by name,
 * filling a whole table of function pointers, and the ready-made curl table. At each level success
 * must give callable pointers, and the first two also check that failure gives null with an error
 * naming what was not found. The libraries are real ones on the system, so libc.so.6 and curl must
 * be installed for the tests to pass.
 */
#include "platform/core/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/curl_api.h"

namespace {

TEST(SharedLibrary, OpensByNameAndNamesWhatIsMissing) {
    struct Case {
        const char* soname;
        const char* function;
        bool ok;
        std::vector<const char*> errorNames;  // what the error must name
    };
    const Case cases[] = {
        {"libc.so.6", "strlen", true, {}},
        {"libef_not_installed.so.7", "strlen", false, {"cannot open libef_not_installed.so.7"}},
        {"libc.so.6", "ef_no_such_function", false, {"libc.so.6", "ef_no_such_function"}},
    };
    for (const Case& c : cases) {
        ef::SharedLibrary lib(c.soname);
        // Starts as null so that the check below can tell whether bind filled it. decltype takes
        // the exact signature from the C header without calling strlen.
        decltype(&::strlen) fn = nullptr;
        lib.bind(fn, c.function);
        EXPECT_EQ(lib.ok(), c.ok) << c.soname << " " << c.function;
        EXPECT_EQ(fn != nullptr, c.ok) << c.soname << " " << c.function;
        if (c.ok) {
            EXPECT_EQ(lib.error(), "");
            EXPECT_EQ(fn("four"), 4u);
        }
        for (const char* name : c.errorNames) EXPECT_NE(lib.error().find(name), std::string::npos) << lib.error();
    }
}

// One list serves twice, to declare the pointers in TestApi and to load them by name, so the two
// cannot drift apart when a function is added.
#define EF_TEST_FUNCTIONS(X) \
    X(strlen)                \
    X(strcmp)
struct TestApi {
    EF_TEST_FUNCTIONS(EF_API_POINTER)
};

TEST(SharedLibrary, ATableIsFilledWholeOrRefusedWithTheReason) {
    const ef::LoadedApi<TestApi> present = EF_LOAD_API(TestApi, "libc.so.6", EF_TEST_FUNCTIONS);
    std::string error;
    const TestApi* api = present.get(error);
    ASSERT_NE(api, nullptr) << error;
    EXPECT_EQ(api->strlen("abc"), 3u);
    // strcmp promises only the sign of its result, so no exact value is compared.
    EXPECT_LT(api->strcmp("a", "b"), 0);

    const ef::LoadedApi<TestApi> absent = EF_LOAD_API(TestApi, "libef_not_installed.so.7", EF_TEST_FUNCTIONS);
    // A library that cannot be opened gives no table at all, so callers need to check one pointer
    // rather than each function.
    EXPECT_EQ(absent.get(error), nullptr);
    EXPECT_NE(error.find("libef_not_installed.so.7"), std::string::npos) << error;
}

TEST(SharedLibrary, CurlOpensWithEveryFunctionTheDownloadsCall) {
    std::string error;
    const ef::CurlApi* curl = ef::curlApi(error);
    ASSERT_NE(curl, nullptr) << error;
    EXPECT_NE(curl->curl_easy_strerror(CURLE_OK), nullptr);
    // Getting the same address back shows that later calls reuse the first table.
    EXPECT_EQ(ef::curlApi(error), curl);  // opened once
}

}  // namespace

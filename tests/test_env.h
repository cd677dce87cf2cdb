#pragma once
// What the tests need to know of how they were built, and a quiet way to start the game binary.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// AddressSanitizer: g++ defines __SANITIZE_ADDRESS__, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define EF_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EF_UNDER_ASAN 1
#endif
#endif

namespace testenv {

#if defined(EF_UNDER_ASAN)
inline constexpr bool kUnderAsan = true;
/// Mesa's OpenGL driver, which "offscreen" loads, leaks its own strings when it is unloaded: under
/// the leak checker windows run on the dummy driver's software renderer instead.
inline constexpr const char* kWindowVideoDriver = "dummy";
#else
inline constexpr bool kUnderAsan = false;
inline constexpr const char* kWindowVideoDriver = "offscreen";
#endif

/// Starts `args` (args[0] the binary) in a child with its output discarded and SDL on its headless
/// drivers; returns the child's pid.
inline pid_t spawnQuiet(std::vector<std::string> args) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace testenv

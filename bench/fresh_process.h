#pragma once
// Fresh processes for the start-up and window benchmarks: each run is a new exec, timed from just
// before the fork to its exit, with its peak resident memory from the kernel (wait4's ru_maxrss) and
// whatever it printed. Figures are medians with their range over paired rounds: every round runs each
// side once, so a load that comes and goes on the machine falls on both.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline double clockSeconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline double monotonic() {
    return clockSeconds(CLOCK_MONOTONIC);
}

/// This process's peak resident memory so far (VmHWM), in KiB; -1 when it cannot be read.
inline long peakKb() {
    long kb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
        std::fclose(f);
    }
    return kb;
}

struct ChildRun {
    bool ok = false;         // exited with status 0
    double started = 0;      // CLOCK_MONOTONIC just before the fork
    double seconds = 0;      // fork to exit
    long peakKb = 0;         // ru_maxrss
    std::string out;         // its standard output
};

/// Runs `argv` as a fresh process with `env` (NAME=VALUE) added to this one's environment; its
/// standard error goes to /dev/null unless `showErrors`.
inline ChildRun runFresh(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                         bool showErrors = false) {
    ChildRun r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    r.started = monotonic();
    pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        dup2(fds[1], 1);
        if (!showErrors) {
            if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 2);
        }
        close(fds[0]);
        close(fds[1]);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    r.seconds = monotonic() - r.started;
    r.peakKb = use.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

struct Spread {
    double median = 0, min = 0, max = 0;
    size_t n = 0;
};

inline Spread spread(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.n = v.size();
    s.min = v.front();
    s.max = v.back();
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return s;
}

/// "12.3 (11.9-14.0)" of the values times `scale`.
inline std::string show(const Spread& s, double scale = 1, int decimals = 1) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.*f (%.*f-%.*f)", decimals, s.median * scale, decimals, s.min * scale,
                  decimals, s.max * scale);
    return buf;
}

/// The rounds to run: the first argument when it is a number, else `fallback`.
inline int roundsFrom(int argc, char** argv, int fallback) {
    if (argc > 1) {
        int n = std::atoi(argv[1]);
        if (n > 0) return n;
    }
    return fallback;
}

}  // namespace bench

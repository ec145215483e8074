// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program under the current X display and prints how long it took
// until its first window was mapped, then its resident memory after a hold:
//   mapwait [--hold SECONDS] [--quiet] PROGRAM [ARGS...]
// --quiet also prints when it went quiet: the first moment from which it
// used under 3 % of a core for a whole second (its CPU time read from
// /proc every 5 ms), from exec.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

long rssKiB(pid_t pid, const char *field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// The child's CPU time so far, in seconds, threads that ended included
// (in clock ticks: /proc's per-thread nanoseconds lose a thread once it
// ends); -1 once it is gone.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return -1;
    // After the command's closing parenthesis, utime and stime are the 12th and 13th fields.
    const size_t close = text.rfind(')');
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    if (close == std::string::npos
        || std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                       &stime)
            != 2)
        return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Milliseconds from start until the child used under 3 % of a core over a
// whole second; -1 when it never did within limitSeconds.
double quietAfter(pid_t pid, std::chrono::steady_clock::time_point start, double limitSeconds)
{
    struct Sample
    {
        double at;
        double cpu;
    };
    std::vector<Sample> samples;
    size_t from = 0; // the earliest second not yet found busy
    for (;;) {
        const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = cpuSeconds(pid);
        if (cpu < 0 || at > limitSeconds + 1)
            return -1;
        samples.push_back({at, cpu});
        // Each second that has run its course, from the earliest on.
        while (at - samples[from].at >= 1.0) {
            const Sample &s = samples[from];
            if ((cpu - s.cpu) / (at - s.at) < 0.03)
                return s.at * 1000;
            ++from;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    int first = 1;
    double hold = 0;
    bool quiet = false;
    for (;;) {
        if (argc > first + 1 && std::strcmp(argv[first], "--hold") == 0) {
            hold = std::atof(argv[first + 1]);
            first += 2;
        } else if (argc > first && std::strcmp(argv[first], "--quiet") == 0) {
            quiet = true;
            first += 1;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: mapwait [--hold SECONDS] [--quiet] PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "mapwait: no X display\n");
        return 2;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(e);
        if (mapped)
            break;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("map: %.1f ms\n", ms);
    std::printf("rss_at_map: %.1f MiB\n", rssKiB(child, "VmRSS:") / 1024.0);
    if (quiet) {
        const double atMap = cpuSeconds(child);
        std::printf("quiet: %.1f ms\n", quietAfter(child, start, 10));
        std::printf("cpu_to_map: %.1f ms\n", atMap * 1000);
        std::printf("cpu_to_quiet_plus_1s: %.1f ms\n", cpuSeconds(child) * 1000);
    }
    std::fflush(stdout);
    if (hold > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(hold));
        std::printf("rss_after_hold: %.1f MiB\n", rssKiB(child, "VmRSS:") / 1024.0);
        std::printf("peak_rss: %.1f MiB\n", rssKiB(child, "VmHWM:") / 1024.0);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(c);
    return 0;
}

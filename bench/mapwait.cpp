// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program under the current X display and prints how long it took
// until its first window was mapped, then its resident memory after a hold:
//   mapwait [--hold SECONDS] PROGRAM [ARGS...]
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

} // namespace

int main(int argc, char *argv[])
{
    int first = 1;
    double hold = 0;
    if (argc > 2 && std::strcmp(argv[1], "--hold") == 0) {
        hold = std::atof(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: mapwait [--hold SECONDS] PROGRAM [ARGS...]\n");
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

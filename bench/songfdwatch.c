// SPDX-License-Identifier: GPL-3.0-or-later
// LD_PRELOAD shim for bench/mprisflood.py: logs every open of
// /proc/self/fd/N (how GStreamer opens a song the player opened itself)
// whose N is not a song file the process holds open at that moment: a uri
// that outlived its descriptor. The player opens its songs read-only and
// non-blocking; those opens are kept by number until their close. Each line
// names the process: the song worker, which the player starts, is handed
// its songs' descriptors and never opens them itself.
//   cc -shared -fPIC -O2 -o songfdwatch.so songfdwatch.c -ldl -lpthread
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MaxFd 65536
static unsigned char songs[MaxFd];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

static int (*real_open)(const char *, int, ...);
static int (*real_open64)(const char *, int, ...);
static int (*real_openat)(int, const char *, int, ...);
static int (*real_close)(int);

static void load(void)
{
    if (!real_open) {
        real_open = dlsym(RTLD_NEXT, "open");
        real_open64 = dlsym(RTLD_NEXT, "open64");
        real_openat = dlsym(RTLD_NEXT, "openat");
        real_close = dlsym(RTLD_NEXT, "close");
    }
}

static void report(const char *path)
{
    const char *log = getenv("SONGFDWATCH_LOG");
    FILE *out = log ? fopen(log, "a") : stderr;
    if (!out)
        return;
    fprintf(out, "stale %d %s\n", (int)getpid(), path);
    if (out != stderr)
        fclose(out);
}

static void before(const char *path)
{
    if (!path || strncmp(path, "/proc/self/fd/", 14) != 0)
        return;
    const int n = atoi(path + 14);
    pthread_mutex_lock(&lock);
    const int live = n >= 0 && n < MaxFd && songs[n];
    pthread_mutex_unlock(&lock);
    if (!live)
        report(path);
}

static int after(int fd, int flags)
{
    const int song = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (fd >= 0 && fd < MaxFd) {
        pthread_mutex_lock(&lock);
        songs[fd] = (flags & (song | O_ACCMODE)) == song;
        pthread_mutex_unlock(&lock);
    }
    return fd;
}

#define MODE(flags, mode)                                                                                        \
    mode_t mode = 0;                                                                                             \
    if (flags & (O_CREAT | O_TMPFILE)) {                                                                         \
        va_list ap;                                                                                              \
        va_start(ap, flags);                                                                                     \
        mode = va_arg(ap, mode_t);                                                                               \
        va_end(ap);                                                                                              \
    }

int open(const char *path, int flags, ...)
{
    load();
    MODE(flags, mode);
    before(path);
    return after(real_open(path, flags, mode), flags);
}

int open64(const char *path, int flags, ...)
{
    load();
    MODE(flags, mode);
    before(path);
    return after(real_open64(path, flags, mode), flags);
}

int openat(int dir, const char *path, int flags, ...)
{
    load();
    MODE(flags, mode);
    before(path);
    return after(real_openat(dir, path, flags, mode), flags);
}

int close(int fd)
{
    load();
    if (fd >= 0 && fd < MaxFd) {
        pthread_mutex_lock(&lock);
        songs[fd] = 0;
        pthread_mutex_unlock(&lock);
    }
    return real_close(fd);
}

/* An LD_PRELOAD library that makes chosen I/O calls fail, so tests can see
 * what the game does when the disk refuses a write.
 *
 * BRINDLE_FAULTS (read at load) or brindle_faults_set() (at any time) take
 * "calls=write,pwrite,fsync,fdatasync,rename,open;errno=EIO|ENOSPC|EROFS;path=TEXT;after=N":
 * the listed calls fail with that errno on files whose path contains TEXT,
 * after the first N matching calls went through. "open" fails only opens
 * that would write or create, as on a read-only file system. Writes to
 * descriptors 0-2 never fail, so the child can still report. glibc's stdio writes go
 * through internal calls this library cannot see; fsync and rename still
 * reach it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { F_WRITE = 1, F_PWRITE = 2, F_FSYNC = 4, F_FDATASYNC = 8, F_RENAME = 16, F_OPEN = 32 };

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int calls;
static int error_code = EIO;
static char path_part[256];
static long pass_left;
static long failed_count;

static void parse(const char *plan) {
    calls = 0;
    error_code = EIO;
    path_part[0] = '\0';
    pass_left = 0;
    if (!plan) return;
    char buf[512];
    snprintf(buf, sizeof buf, "%s", plan);
    char *save = NULL;
    for (char *item = strtok_r(buf, ";", &save); item; item = strtok_r(NULL, ";", &save)) {
        char *eq = strchr(item, '=');
        if (!eq) continue;
        *eq = '\0';
        const char *value = eq + 1;
        if (strcmp(item, "calls") == 0) {
            char names[256];
            snprintf(names, sizeof names, "%s", value);
            char *s2 = NULL;
            for (char *n = strtok_r(names, ",", &s2); n; n = strtok_r(NULL, ",", &s2)) {
                if (strcmp(n, "write") == 0) calls |= F_WRITE;
                else if (strcmp(n, "pwrite") == 0) calls |= F_PWRITE;
                else if (strcmp(n, "fsync") == 0) calls |= F_FSYNC;
                else if (strcmp(n, "fdatasync") == 0) calls |= F_FDATASYNC;
                else if (strcmp(n, "rename") == 0) calls |= F_RENAME;
                else if (strcmp(n, "open") == 0) calls |= F_OPEN;
            }
        } else if (strcmp(item, "errno") == 0) {
            error_code = strcmp(value, "ENOSPC") == 0 ? ENOSPC : strcmp(value, "EROFS") == 0 ? EROFS : EIO;
        } else if (strcmp(item, "path") == 0) {
            snprintf(path_part, sizeof path_part, "%s", value);
        } else if (strcmp(item, "after") == 0) {
            pass_left = atol(value);
        }
    }
}

__attribute__((constructor)) static void init(void) { parse(getenv("BRINDLE_FAULTS")); }

/* Arms the faults described by plan; NULL or "" turns them all off. */
void brindle_faults_set(const char *plan) {
    pthread_mutex_lock(&lock);
    parse(plan);
    pthread_mutex_unlock(&lock);
}

/* How many calls have been made to fail so far. */
long brindle_faults_failed(void) {
    pthread_mutex_lock(&lock);
    long n = failed_count;
    pthread_mutex_unlock(&lock);
    return n;
}

static int path_matches(const char *path) { return path && (!path_part[0] || strstr(path, path_part)); }

static int fd_matches(int fd) {
    if (fd <= 2) return 0;
    if (!path_part[0]) return 1;
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    return strstr(target, path_part) != NULL;
}

/* Whether this call fails; sets errno when it does. */
static int should_fail(int call, int fd, const char *a, const char *b) {
    pthread_mutex_lock(&lock);
    int fail = 0;
    if (calls & call) {
        int match = fd >= 0 ? fd_matches(fd) : (path_matches(a) || path_matches(b));
        if (match) {
            if (pass_left > 0) --pass_left;
            else fail = 1;
        }
    }
    if (fail) ++failed_count;
    int err = error_code;
    pthread_mutex_unlock(&lock);
    if (fail) errno = err;
    return fail;
}

typedef ssize_t (*write_fn)(int, const void *, size_t);
typedef ssize_t (*pwrite_fn)(int, const void *, size_t, off_t);
typedef int (*sync_fn)(int);
typedef int (*rename_fn)(const char *, const char *);

/* The next definition of name in the library order: libc's own. */
static void *next(const char *name) { return dlsym(RTLD_NEXT, name); }

ssize_t write(int fd, const void *buf, size_t n) {
    static write_fn real;
    if (!real) real = (write_fn)next("write");
    if (should_fail(F_WRITE, fd, NULL, NULL)) return -1;
    return real(fd, buf, n);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t off) {
    static pwrite_fn real;
    if (!real) real = (pwrite_fn)next("pwrite");
    if (should_fail(F_PWRITE, fd, NULL, NULL)) return -1;
    return real(fd, buf, n, off);
}

ssize_t pwrite64(int fd, const void *buf, size_t n, off_t off) {
    static pwrite_fn real;
    if (!real) real = (pwrite_fn)next("pwrite64");
    if (should_fail(F_PWRITE, fd, NULL, NULL)) return -1;
    return real(fd, buf, n, off);
}

int fsync(int fd) {
    static sync_fn real;
    if (!real) real = (sync_fn)next("fsync");
    if (should_fail(F_FSYNC, fd, NULL, NULL)) return -1;
    return real(fd);
}

int fdatasync(int fd) {
    static sync_fn real;
    if (!real) real = (sync_fn)next("fdatasync");
    if (should_fail(F_FDATASYNC, fd, NULL, NULL)) return -1;
    return real(fd);
}

int rename(const char *from, const char *to) {
    static rename_fn real;
    if (!real) real = (rename_fn)next("rename");
    if (should_fail(F_RENAME, -1, from, to)) return -1;
    return real(from, to);
}

typedef int (*open_fn)(const char *, int, ...);
typedef int (*openat_fn)(int, const char *, int, ...);

static int writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

static mode_t mode_of(int flags, va_list ap) { return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0; }

int open(const char *path, int flags, ...) {
    static open_fn real;
    if (!real) real = (open_fn)next("open");
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    if (writes(flags) && should_fail(F_OPEN, -1, path, NULL)) return -1;
    return real(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    static open_fn real;
    if (!real) real = (open_fn)next("open64");
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    if (writes(flags) && should_fail(F_OPEN, -1, path, NULL)) return -1;
    return real(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...) {
    static openat_fn real;
    if (!real) real = (openat_fn)next("openat");
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    if (writes(flags) && should_fail(F_OPEN, -1, path, NULL)) return -1;
    return real(dir, path, flags, mode);
}

/* Preloaded into a program under test: the rename() numbered by the
 * environment variable FAIL_RENAME_AT (counting from 1) fails with EIO;
 * every other call is the C library's. It lets a test see what a program
 * does when a step that cannot be made to fail from outside fails. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    static long calls, failAt = -1;
    if (!real) {
        real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
        const char* at = getenv("FAIL_RENAME_AT");
        failAt = at ? atol(at) : 0;
    }
    if (++calls == failAt) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}

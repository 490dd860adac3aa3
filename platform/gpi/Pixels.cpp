// Memory for pixels. A screen-sized picture at 1920 x 1080 is 8 MB, and a
// program that installs one makes several of them in turn (the screen, the
// reduced picture, its copies); each is new memory that the system maps one
// 4 KB page at a time on the first store, some two thousand faults per
// picture. Large blocks are therefore mapped straight from the system and
// marked for huge pages where the system offers them (2 MB a fault), and
// given back whole when freed. Small blocks, and every block in a build that
// checks memory accesses, come from the ordinary heap.
#include "gpi/Surface.h"

#include <sys/mman.h>

namespace pm::gpi {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLarge = false;  // the checker watches only its own heap
#else
constexpr bool kMapLarge = true;
#endif
constexpr size_t kLarge = size_t(2) << 20;

bool Mapped(size_t bytes) { return kMapLarge && bytes >= kLarge; }

}  // namespace

void* AllocatePixels(size_t bytes) {
    if (!Mapped(bytes)) return ::operator new(bytes);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Only a hint: without huge pages the block is mapped page by page.
    ::madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

void FreePixels(void* p, size_t bytes) {
    if (!p) return;
    if (Mapped(bytes))
        ::munmap(p, bytes);
    else
        ::operator delete(p);
}

}  // namespace pm::gpi

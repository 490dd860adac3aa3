#include "WaylandBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include "WaylandClient.h"

namespace pm::display::wayland {
namespace {

void BufferRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener = {BufferRelease};

}  // namespace

void DestroyBuffer(Buffer& b) {
    if (b.buffer) wl_buffer_destroy(b.buffer);
    if (b.data) munmap(b.data, b.size);
    b = Buffer();
}

bool CreateBuffer(wl_shm* shm, Buffer& b, int cx, int cy) {
    DestroyBuffer(b);
    const int pitch = cx * 4;
    const size_t size = size_t(pitch) * size_t(cy);
    const int fd = memfd_create("pm-window", MFD_CLOEXEC);
    if (fd < 0) return false;
    // Its pages come in one go (MAP_POPULATE) rather than one fault each as
    // they are first drawn: a buffer may be made on the way from a key to
    // its pels.
    void* data = ftruncate(fd, off_t(size)) == 0
                     ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0)
                     : MAP_FAILED;
    if (data == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
    b.buffer = wl_shm_pool_create_buffer(pool, 0, cx, cy, pitch, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    b.data = data;
    b.size = size;
    b.pixels = WindowPixels{static_cast<uint32_t*>(data), cx, cy, pitch};
    wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    return true;
}

}  // namespace pm::display::wayland

// One slot under a lock: the newest file decoded, whether its decode still
// runs, and its result held weakly (or its failure).
#include "SharedPicture.h"

#include <condition_variable>
#include <mutex>

namespace pm::wp {

namespace {

struct Slot {
    unsigned decode = 0;  // which decode holds the slot
    FileStamp file;
    int cxAsked = 0, cyAsked = 0;
    bool decoding = false;
    std::weak_ptr<const gpi::Surface> picture;
    std::optional<std::string> failure;
};

std::mutex g_mutex;
std::condition_variable g_done;
Slot g_slot;

// Whether a picture decoded when cxAsked x cyAsked was asked serves a wish
// for cx x cy: it is that large, or it is the picture's own size (asked for
// its own size, or smaller than asked, which no reduction gives).
bool Serves(const gpi::Surface& picture, int cxAsked, int cyAsked, int cx, int cy) {
    if (picture.width >= cx && picture.height >= cy) return true;
    return cxAsked <= 0 || cyAsked <= 0 || picture.width < cxAsked || picture.height < cyAsked;
}

}  // namespace

std::shared_ptr<const gpi::Surface> SharedDecode(const FileStamp& file, int cxAtLeast, int cyAtLeast,
                                                 const PictureDecoder& decode, std::string* why) {
    std::unique_lock lock(g_mutex);
    if (file.exists && g_slot.file == file) {
        g_done.wait(lock, [&] { return !g_slot.decoding || !(g_slot.file == file); });
        if (g_slot.file == file) {
            if (g_slot.failure) {
                *why = *g_slot.failure;
                return nullptr;
            }
            std::shared_ptr<const gpi::Surface> shared = g_slot.picture.lock();
            if (shared && Serves(*shared, g_slot.cxAsked, g_slot.cyAsked, cxAtLeast, cyAtLeast)) return shared;
        }
    }
    const unsigned mine = g_slot.decode + 1;
    g_slot = Slot{mine, file, cxAtLeast, cyAtLeast, true, {}, std::nullopt};
    lock.unlock();
    std::optional<gpi::Surface> decoded = decode(why);
    std::shared_ptr<const gpi::Surface> picture;
    if (decoded) picture = std::make_shared<const gpi::Surface>(std::move(*decoded));
    lock.lock();
    // A newer decode may have taken the slot meanwhile; it stands.
    if (g_slot.decode == mine) {
        g_slot.decoding = false;
        g_slot.picture = picture;
        if (!picture) g_slot.failure = *why;
    }
    lock.unlock();
    g_done.notify_all();
    return picture;
}

}  // namespace pm::wp

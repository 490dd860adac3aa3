// A pixel surface: what the screen is, and what pictures decode into.
// Row 0 is the bottom row, as in PM coordinates; only the display turns the
// surface upside down when it hands pixels to the host (PNG, a host window).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace pm::gpi {

// 0xAARRGGBB
using Pixel = uint32_t;

// Sets count pixels from dst on to p, several at a store.
void FillPixels(Pixel* dst, size_t count, Pixel p);

// Memory for bytes of pixels, freed with the same size it was asked with.
// Large blocks come straight from the system in huge pages where it has
// them, so that a new screen-sized picture costs a few page faults instead
// of thousands (Pixels.cpp).
void* AllocatePixels(size_t bytes);
void FreePixels(void* p, size_t bytes);

// An allocator that leaves the pixels it makes unset: a surface fills its
// own once, so that a screen-sized one is not first zeroed and then filled.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocatePixels(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreePixels(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<Pixel, UnsetAllocator<Pixel>> pixels;  // width * height, row 0 at the bottom

    Surface() = default;
    Surface(int w, int h, Pixel fill = 0xFF000000u) : width(w), height(h), pixels(size_t(w) * size_t(h)) {
        FillPixels(pixels.data(), pixels.size(), fill);
    }
    // A copy takes the pixels in one block copy: the vector would copy them
    // one at a time through the allocator.
    Surface(const Surface& other) : width(other.width), height(other.height), pixels(other.pixels.size()) {
        if (!pixels.empty()) std::memcpy(pixels.data(), other.pixels.data(), pixels.size() * sizeof(Pixel));
    }
    Surface& operator=(const Surface& other) {
        if (this != &other) *this = Surface(other);
        return *this;
    }
    Surface(Surface&&) noexcept = default;
    Surface& operator=(Surface&&) noexcept = default;
    Pixel* Row(int y) { return pixels.data() + size_t(y) * size_t(width); }
    const Pixel* Row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
    Pixel At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

}  // namespace pm::gpi

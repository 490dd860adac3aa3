// A small screen and a presentation space on it, for pixel tests.
#pragma once

#include <vector>

#include "gpi/PresentationSpace.h"
#include "os2.h"

namespace pm::test {

constexpr pm::gpi::Pixel kSentinel = 0xFF123456u;

inline pm::gpi::Pixel Rgb(ULONG rgb) { return 0xFF000000u | rgb; }

struct SmallScreen {
    pm::gpi::Surface surface;
    HPS hps = NULLHANDLE;

    // A window of the whole screen unless told otherwise.
    SmallScreen(int cx, int cy, POINTL origin = {0, 0}, std::vector<RECTL> visible = {}) : surface(cx, cy, kSentinel) {
        pm::gpi::PSTarget t;
        t.surface = &surface;
        t.origin = origin;
        t.visible = visible.empty() ? std::vector<RECTL>{RECTL{0, 0, cx, cy}} : visible;
        hps = pm::gpi::CreatePS(t);
    }
    ~SmallScreen() { pm::gpi::DestroyPS(hps); }
    SmallScreen(const SmallScreen&) = delete;
    SmallScreen& operator=(const SmallScreen&) = delete;

    pm::gpi::Pixel At(int x, int y) const { return surface.At(x, y); }
    // Pels differing from the background, and their bounding box.
    int CountNot(pm::gpi::Pixel background, RECTL* box = nullptr) const {
        int n = 0;
        RECTL b{surface.width, surface.height, 0, 0};
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
                if (surface.At(x, y) != background) {
                    ++n;
                    b.xLeft = std::min<LONG>(b.xLeft, x);
                    b.yBottom = std::min<LONG>(b.yBottom, y);
                    b.xRight = std::max<LONG>(b.xRight, x + 1);
                    b.yTop = std::max<LONG>(b.yTop, y + 1);
                }
        if (box) *box = b;
        return n;
    }
};

}  // namespace pm::test

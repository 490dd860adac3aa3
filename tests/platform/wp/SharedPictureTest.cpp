// A file that the desktop and the host decode at the same time is decoded
// once: a second wish for it while the first decode runs (or while its
// picture is still held) shares the pels, or the failure; another file, or
// a reduced picture too small for the wish, is decoded anew.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "wp/SharedPicture.h"

namespace {

using pm::wp::FileStamp;
using pm::wp::SharedDecode;

FileStamp Stamp(uint64_t inode) { return FileStamp{1, inode, 100, 5, 6, true}; }

TEST(SharedPicture, TwoWishesForOneFileDecodeItOnce) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the decode fails" : "the decode gives a picture");
        std::atomic<int> decodes{0};
        std::promise<void> secondAsks;
        std::shared_future<void> asked = secondAsks.get_future().share();
        auto decode = [&](std::string* why) -> std::optional<pm::gpi::Surface> {
            ++decodes;
            asked.wait();  // the second wish comes while this one decodes
            if (fails) {
                *why = "damaged";
                return std::nullopt;
            }
            return pm::gpi::Surface(8, 6, 0xFF00FF00u);
        };
        const FileStamp file = Stamp(fails ? 11 : 10);
        std::string whyFirst, whySecond;
        auto first = std::async(std::launch::async, [&] { return SharedDecode(file, 4, 3, decode, &whyFirst); });
        std::thread release([&] {
            // Set about when the second asks: it finds the first decode
            // running or its picture still held, and waits or shares.
            while (decodes == 0) std::this_thread::yield();
            secondAsks.set_value();
        });
        while (decodes == 0) std::this_thread::yield();
        auto second = SharedDecode(file, 8, 6, decode, &whySecond);
        auto firstPicture = first.get();
        release.join();
        EXPECT_EQ(decodes, 1);
        EXPECT_EQ(second, firstPicture);
        EXPECT_EQ(bool(second), !fails);
        EXPECT_EQ(whySecond, fails ? "damaged" : "");
    }
}

TEST(SharedPicture, AnotherFileOrATooSmallReductionIsDecodedAnew) {
    int decodes = 0;
    auto decodeAt = [&](int cx, int cy) {
        return [&decodes, cx, cy](std::string*) -> std::optional<pm::gpi::Surface> {
            ++decodes;
            return pm::gpi::Surface(cx, cy, 0xFF000000u);
        };
    };
    std::string why;
    // A photo of 400 x 300 reduced to 100 x 75 for a wish of 90 x 60.
    const auto reduced = SharedDecode(Stamp(20), 90, 60, decodeAt(100, 75), &why);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(SharedDecode(Stamp(20), 100, 75, decodeAt(0, 0), &why), reduced);
    EXPECT_EQ(decodes, 1);
    const auto larger = SharedDecode(Stamp(20), 200, 150, decodeAt(200, 150), &why);
    EXPECT_NE(larger, reduced);
    EXPECT_EQ(decodes, 2);
    EXPECT_NE(SharedDecode(Stamp(21), 200, 150, decodeAt(200, 150), &why), larger);
    EXPECT_EQ(decodes, 3);
    // A picture smaller than its wish is at its own size: it serves any.
    auto small = SharedDecode(Stamp(22), 500, 500, decodeAt(50, 40), &why);
    EXPECT_EQ(SharedDecode(Stamp(22), 1000, 1000, decodeAt(0, 0), &why), small);
    EXPECT_EQ(decodes, 4);
    // Nobody holds the picture any more: it is not kept.
    small.reset();
    EXPECT_TRUE(SharedDecode(Stamp(22), 10, 10, decodeAt(50, 40), &why));
    EXPECT_EQ(decodes, 5);
}

}  // namespace

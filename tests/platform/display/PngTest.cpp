/*
 * Writes small surfaces to PNG files in the temporary directory, reads them back and checks the
 * pels, two header fields and the error reports. Both tests go through WritePng and ReadPng, which
 * return whether they succeeded and take a string for the reason. File names carry the process id,
 * so test processes running side by side do not overwrite each other's files. A test that gets to
 * its end removes what it wrote.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "display/Png.h"

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("tamrind-display-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// The index is not checked, so the caller must know that at + 3 lies within v. The bytes 0, 0, 0,
// 3 give 3.
uint32_t BigEndian32(const std::vector<uint8_t>& v, size_t at) {
    return (uint32_t(v[at]) << 24) | (uint32_t(v[at + 1]) << 16) | (uint32_t(v[at + 2]) << 8) | v[at + 3];
}

TEST(Png, RoundTripKeepsEveryPelWithTheTopRowFirst) {
    pm::gpi::Surface s(3, 2);
    s.Row(0)[0] = 0xFFFF0000;  // bottom left red
    s.Row(0)[1] = 0x80112233;  // half transparent
    s.Row(1)[2] = 0xFF0000FF;  // top right blue
    const std::string path = TempPath("round.png");
    std::string error;
    ASSERT_TRUE(pm::display::WritePng(s, path, &error)) << error;
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    // The 8 signature bytes and the 25 of the IHDR chunk make 33, so the reads up to byte 23 below
    // stay inside the vector.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(BigEndian32(bytes, 16), 3u);  // IHDR width
    EXPECT_EQ(BigEndian32(bytes, 20), 2u);  // IHDR height
    pm::gpi::Surface back;
    ASSERT_TRUE(pm::display::ReadPng(path, &back, &error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, s.pixels);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_EQ(entry.path().string().find(path + ".tmp"), std::string::npos) << "a temporary file stayed behind";
    std::remove(path.c_str());
}

TEST(Png, FailuresSayWhyAndLeaveTheOldFile) {
    pm::gpi::Surface s(2, 2);
    std::string error;
    EXPECT_FALSE(pm::display::WritePng(s, "/nonexistent-dir/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir"), std::string::npos) << error;
    const std::string kept = TempPath("kept.png");
    ASSERT_TRUE(pm::display::WritePng(s, kept, &error)) << error;
    const auto size = std::filesystem::file_size(kept);
    // A surface without pels cannot be written, and the attempt must not cut short or replace the
    // good file already at that path.
    EXPECT_FALSE(pm::display::WritePng(pm::gpi::Surface(), kept, &error));
    EXPECT_EQ(std::filesystem::file_size(kept), size);
    pm::gpi::Surface old;
    EXPECT_TRUE(pm::display::ReadPng(kept, &old, &error)) << error;
    std::remove(kept.c_str());
    const std::string junk = TempPath("junk.png");
    std::ofstream(junk) << "not a png";
    pm::gpi::Surface out;
    EXPECT_FALSE(pm::display::ReadPng(junk, &out, &error));
    EXPECT_FALSE(error.empty());
    std::remove(junk.c_str());
}

}  // namespace

/*
 * Opens the display under different PM_SCREEN settings and checks its size, its pel store and the
 * screenshot made from it. The setting has to be in the environment before Open, and both it and
 * the display belong to the whole process. So a test skips itself if the display is already open,
 * and closes it and unsets the variable when done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "display/Display.h"
#include "display/Png.h"

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("tamrind-headless-" + std::to_string(getpid()) + "-" + name))
        .string();
}

struct SizeCase {
    const char* setting;
    bool opens;
    int cx, cy;
};

TEST(HeadlessDisplay, ScreenSizeComesFromTheSetting) {
    if (pm::display::IsOpen()) GTEST_SKIP() << "the window system of this process holds the display open";
    // clang-format off
    const SizeCase cases[] = {
        {nullptr, true, 1024, 768}, {"800x600", true, 800, 600}, {"640X480", true, 640, 480},
        {"0x600", false, 0, 0},     {"800", false, 0, 0},        {"800x600x2", false, 0, 0},
        {"wide", false, 0, 0},      {"99999x10", false, 0, 0},   {"", true, 1024, 768},
        {"auto", true, 1024, 768},  {"Auto", false, 0, 0},
    };
    // clang-format on
    for (const SizeCase& c : cases) {
        // setenv needs a string, so the null case removes the variable; otherwise the setting of
        // the case before would still hold.
        if (c.setting)
            setenv("PM_SCREEN", c.setting, 1);
        else
            unsetenv("PM_SCREEN");
        EXPECT_EQ(pm::display::Open(), c.opens) << (c.setting ? c.setting : "(none)");
        EXPECT_EQ(pm::display::IsOpen(), c.opens);
        // After a refused setting the width and height must read 0, which is why the failing cases
        // carry 0, 0.
        EXPECT_EQ(pm::display::ScreenWidth(), c.cx) << (c.setting ? c.setting : "(none)");
        EXPECT_EQ(pm::display::ScreenHeight(), c.cy);
        if (c.opens) {
            EXPECT_EQ(pm::display::Screen().pixels.size(), size_t(c.cx) * size_t(c.cy));
        }
        pm::display::Close();
    }
    unsetenv("PM_SCREEN");
}

TEST(HeadlessDisplay, ScreenshotShowsTheScreen) {
    if (pm::display::IsOpen()) GTEST_SKIP() << "the window system of this process holds the display open";
    setenv("PM_SCREEN", "4x3", 1);
    ASSERT_TRUE(pm::display::Open());
    // Rows count from the bottom, so row 2 of 3 is the top one. The pel comes back as At(0, 2), x
    // first.
    pm::display::Screen().Row(2)[0] = 0xFF00FF00;
    const std::string path = TempPath("shot.png");
    std::string error;
    ASSERT_TRUE(pm::display::WriteScreenshot(path, &error)) << error;
    pm::display::Close();
    unsetenv("PM_SCREEN");
    pm::gpi::Surface back;
    ASSERT_TRUE(pm::display::ReadPng(path, &back, &error)) << error;
    EXPECT_EQ(back.At(0, 2), 0xFF00FF00u);
    // A pel that nothing has drawn on is opaque black in the file.
    EXPECT_EQ(back.At(0, 0), 0xFF000000u);
    std::remove(path.c_str());
    EXPECT_FALSE(pm::display::WriteScreenshot(path, &error));  // closed
}

}  // namespace

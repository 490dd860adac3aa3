/*
 * Tests module loading, lookup and release through the OS/2 calls, using the built platform
 * library and symlinks to it. Each test has its own temporary prefix, and the modules come from
 * the build folder or from folders the test makes on drive C. Uses are counted per load, so each
 * successful load here is matched by one free.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bsedos.h"
#include "platform/dos/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

class ModulesTest : public ::testing::Test {
protected:
    pm::test::TempPrefix prefix_;
};

}  // namespace

// The platform library itself is the module "PM", found in the build folder.
TEST_F(ModulesTest, LoadsByOs2NameAndFindsExports) {
    HMODULE first = NULLHANDLE, second = NULLHANDLE, queried = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "PM", &first), (APIRET)NO_ERROR);
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pm.dll", &second), (APIRET)NO_ERROR);
    EXPECT_EQ(first, second) << "loading a module twice gives the same handle";
    ASSERT_EQ(DosQueryModuleHandle("PM", &queried), (APIRET)NO_ERROR);
    EXPECT_EQ(queried, first);

    PFN pfn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(first, 0, "DosSleep", &pfn), (APIRET)NO_ERROR);
    // Comparing with the DosSleep this program is linked to shows that the load reached the
    // library already in the process, not a second copy.
    EXPECT_EQ(reinterpret_cast<void*>(pfn), reinterpret_cast<void*>(&DosSleep));
    EXPECT_EQ(DosQueryProcAddr(first, 0, "NoSuchExport", &pfn), (APIRET)ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(DosQueryProcAddr(first, 1, nullptr, &pfn), (APIRET)ERROR_INVALID_ORDINAL);

    // Two loads made two uses of one handle. The query above added none, since the second free
    // below already makes the handle invalid.
    EXPECT_EQ(DosFreeModule(second), (APIRET)NO_ERROR);
    EXPECT_EQ(DosQueryProcAddr(first, 0, "DosSleep", &pfn), (APIRET)NO_ERROR) << "one use is left";
    EXPECT_EQ(DosFreeModule(first), (APIRET)NO_ERROR);
    EXPECT_EQ(DosQueryProcAddr(first, 0, "DosSleep", &pfn), (APIRET)ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFreeModule(first), (APIRET)ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosQueryModuleHandle("PM", &queried), (APIRET)ERROR_MOD_NOT_FOUND);
}

TEST_F(ModulesTest, MissingModuleNamesItself) {
    char failName[32];
    // With no zero byte in the buffer beforehand, the string compare passes only if the call
    // writes the terminator itself.
    std::memset(failName, 'x', sizeof failName);
    HMODULE h = 7;
    EXPECT_EQ(DosLoadModule(failName, sizeof failName, "NOSUCHMOD", &h), (APIRET)ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(failName, "NOSUCHMOD");
    EXPECT_EQ(h, 7u) << "the handle is not written on failure";
    char tiny[4];
    // Four bytes hold three letters and the zero, so the name is cut to "NOS" and the result is
    // still the not-found code.
    EXPECT_EQ(DosLoadModule(tiny, sizeof tiny, "NOSUCHMOD", &h), (APIRET)ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(tiny, "NOS");
}

TEST_F(ModulesTest, LibPathOfConfigSysIsSearched) {
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    const fs::path dll = prefix_.Drive('C') / "DLL";
    fs::create_directories(dll);
    fs::create_symlink(fs::path(TAMRIND_BUILD_DIR) / "libpm.so", dll / "libaliasmod.so");
    HMODULE h = NULLHANDLE;
    // The module is in place but its folder is not on LIBPATH yet, which proves that the later
    // load succeeds because of CONFIG.SYS.
    EXPECT_EQ(DosLoadModule(nullptr, 0, "ALIASMOD", &h), (APIRET)ERROR_MOD_NOT_FOUND);

    pm::test::WriteFile(prefix_.Drive('C') / "CONFIG.SYS", "LIBPATH=.;c:\\dll;\r\n");
    // Setting the same root again makes the edited CONFIG.SYS take effect, as for a new process.
    pm::dos::SetPrefixForTesting(prefix_.Root());
    ASSERT_EQ(DosLoadModule(nullptr, 0, "AliasMod", &h), (APIRET)NO_ERROR);
    PFN pfn = nullptr;
    EXPECT_EQ(DosQueryProcAddr(h, 0, "DosLoadModule", &pfn), (APIRET)NO_ERROR);
    EXPECT_EQ(DosFreeModule(h), (APIRET)NO_ERROR);
}

TEST_F(ModulesTest, ModuleNamedWithItsPath) {
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    const fs::path dir = prefix_.Drive('C') / "Apps";
    fs::create_directories(dir);
    fs::create_symlink(fs::path(TAMRIND_BUILD_DIR) / "libpm.so", dir / "libpathmod.so");
    HMODULE h = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "C:\\APPS\\PATHMOD.DLL", &h), (APIRET)NO_ERROR);
    EXPECT_EQ(DosFreeModule(h), (APIRET)NO_ERROR);
    // The file name alone is not enough: the folder given must hold the module.
    EXPECT_EQ(DosLoadModule(nullptr, 0, "C:\\ELSEWHERE\\PATHMOD.DLL", &h), (APIRET)ERROR_MOD_NOT_FOUND);
}

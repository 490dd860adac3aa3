// The first start of the Workplace Shell in a prefix.
//
// The handle table written here holds the boot drive, its root, \OS2,
// \OS2\BITMAP and the desktop folder (layout in ObjectHandles.h); the location
// value of <WP_DESKTOP> is the desktop folder's object handle, 4 bytes,
// little-endian. The node handles are fixed so that every new prefix has the
// same table.
#include "FirstStart.h"
#include "dos/SystemNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "dos/AtomicFile.h"
#include "dos/PathMap.h"
#include "dos/Prefix.h"
#include "dos/Settings.h"
#include "pmshl.h"
#include "ObjectHandles.h"
#include "LittleEndian.h"
#include "Samples.h"
#include "ModuleStart.h"

namespace pm::wp {

namespace {

namespace fs = std::filesystem;

// Gives an empty prefix its desktop entries, desktop folder and sample pictures, then reads the
// entries back as the description of the desktop. SetUpWorkplace drives it: it writes entries only
// when the profiles hold none, fills in missing samples in every case, and lets ReadEntries go
// from the location value through the active handle table to the node's name. The result stays in
// g_entries under g_mutex until a prefix reset clears it, after which the next call starts over.
constexpr USHORT kRootNode = 0x2A41;
constexpr USHORT kOs2Node = 0x2A42;
constexpr USHORT kBitmapNode = 0x2A43;
constexpr USHORT kDesktopNode = 0x2A44;
constexpr ULONG kBootVolumeSerial = 0x7A3D1E05;

// Recursive, because SetUpWorkplace holds it through its profile and file calls, and the same
// thread may take it again without deadlock.
std::recursive_mutex g_mutex;
std::optional<DesktopEntries> g_entries;

// This ends the life of the object that SetUpWorkplace's returned reference names, so a caller
// that needs the entries across a reset must copy them.
void ForgetPrefix() {
    std::lock_guard lock(g_mutex);
    g_entries.reset();
}

}  // namespace

void StartFirstStart() { dos::OnPrefixReset(&ForgetPrefix); }

namespace {

std::string BootPath(const char* rest) { return std::string(1, dos::BootDrive()) + ":\\" + rest; }

bool HasKey(HINI hini, const char* app, const char* key) {
    ULONG cb = 0;
    return PrfQueryProfileSize(hini, app, key, &cb);
}

std::optional<std::vector<uint8_t>> ReadValue(HINI hini, const char* app, const char* key) {
    ULONG cb = 0;
    if (!PrfQueryProfileSize(hini, app, key, &cb)) return std::nullopt;
    std::vector<uint8_t> value(cb);
    if (!PrfQueryProfileData(hini, app, key, value.data(), &cb)) return std::nullopt;
    value.resize(cb);
    return value;
}

// The application that holds the active handle table.
std::string ActiveHandlesApp() {
    auto name = ReadValue(HINI_SYSTEMPROFILE, kActiveHandlesApp, kHandlesAppNameKey);
    if (!name || name->empty()) return kDefaultHandlesApp;
    // Cuts the value at its first zero byte; a value without one is taken whole.
    auto end = std::find(name->begin(), name->end(), uint8_t(0));
    return std::string(name->begin(), end);
}

bool WriteEntries() {
    const std::string root = std::string(1, dos::BootDrive()) + ":";
    // Each node names its parent by handle, with 0 for the root: on boot drive C, BITMAP leads to
    // OS2 and that to "C:".
    const HandleDrive drive{root + "\\",
                            kBootVolumeSerial,
                            {{kRootNode, 0, root},
                             {kOs2Node, kRootNode, "OS2"},
                             {kBitmapNode, kOs2Node, "BITMAP"},
                             {kDesktopNode, kRootNode, dos::DesktopTitle()}}};
    const std::vector<uint8_t> block = BuildHandleBlock(std::span(&drive, 1));
    const HOBJECT handle = kFileSystemObject | kDesktopNode;
    // Low byte first: node 0x2A44 is stored as 44 2A in the first two bytes, which ReadEntries
    // takes back as the node.
    const uint8_t location[4] = {uint8_t(handle), uint8_t(handle >> 8), uint8_t(handle >> 16), uint8_t(handle >> 24)};
    // The table before the names that lead to it, so that a failure part way
    // leaves no location pointing into nothing.
    return PrfWriteProfileData(HINI_SYSTEMPROFILE, kHandlesApp, kBlockKey, block.data(), ULONG(block.size())) &&
           PrfWriteProfileString(HINI_SYSTEMPROFILE, kActiveHandlesApp, kHandlesAppNameKey, kHandlesApp) &&
           PrfWriteProfileData(HINI_USERPROFILE, kLocationApp, kDesktopObjectId, location, sizeof location);
}

// The desktop as the entries name it.
std::optional<DesktopEntries> ReadEntries() {
    auto location = ReadValue(HINI_USERPROFILE, kLocationApp, kDesktopObjectId);
    if (!location || location->size() < 2) return std::nullopt;
    // An existing prefix may keep its table under another application name, so the name is looked
    // up and not assumed to be kHandlesApp.
    auto block = ReadValue(HINI_SYSTEMPROFILE, ActiveHandlesApp().c_str(), kBlockKey);
    if (!block) return std::nullopt;
    const USHORT node = Get16(*location, 0);
    auto name = FindNodeName(*block, node);
    if (!name) return std::nullopt;
    return DesktopEntries{*name, kFileSystemObject | node};
}

void MakeFolder(const std::string& os2Path) {
    fs::path host;
    std::error_code ec;
    if (dos::MapToHost(os2Path, host) == NO_ERROR) fs::create_directories(host, ec);
    if (ec) std::fprintf(stderr, "pm: cannot make the folder %s: %s\n", os2Path.c_str(), ec.message().c_str());
}

void WriteSamples() {
    for (const SamplePicture& sample : SamplePictures()) {
        const std::string os2 = BootPath("OS2\\BITMAP\\") + sample.name;
        fs::path host;
        std::error_code ec;
        // A file already there is left alone, whatever it holds; a deleted sample comes back at
        // the next setup.
        if (dos::MapToHost(os2, host) != NO_ERROR || fs::exists(host, ec)) continue;
        if (int err = dos::WriteFileAtomic(host, sample.file))
            std::fprintf(stderr, "pm: cannot write the sample picture %s: %s\n", os2.c_str(), std::strerror(err));
    }
}

}  // namespace

const DesktopEntries& SetUpWorkplace() {
    std::lock_guard lock(g_mutex);
    if (g_entries) return *g_entries;
    dos::EnsurePrefix();
    const bool haveLocation = HasKey(HINI_USERPROFILE, kLocationApp, kDesktopObjectId);
    // A table under the default name counts even without a name entry, matching the fallback in
    // ActiveHandlesApp.
    const bool haveTable = HasKey(HINI_SYSTEMPROFILE, kActiveHandlesApp, kHandlesAppNameKey) ||
                           HasKey(HINI_SYSTEMPROFILE, kDefaultHandlesApp, kBlockKey);
    if (!haveLocation && !haveTable) {
        if (WriteEntries())
            MakeFolder(BootPath(dos::DesktopTitle()));
        else
            std::fprintf(stderr, "pm: cannot write the Workplace Shell's entries to the profiles\n");
    } else if (haveLocation != haveTable) {
        std::fprintf(stderr, "pm: the Workplace Shell's entries are incomplete; they are left as they are\n");
    }
    WriteSamples();
    // The fallback is cached too, so entries that could not be read are not tried again before a
    // prefix reset.
    g_entries = ReadEntries().value_or(DesktopEntries{dos::DesktopTitle(), kFileSystemObject | kDesktopNode});
    return *g_entries;
}

}  // namespace pm::wp

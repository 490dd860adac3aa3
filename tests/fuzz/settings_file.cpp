// The platform's settings files: the prefix's pm.conf (boot drive, drive
// folders, single values such as the lockup hash) and the user's
// settings.conf. Any text is read without a crash; what they give is within
// the rules of the file: a drive letter A to Z, drives sorted and each once,
// the boot drive among them, values trimmed and on one line.
#include "FuzzSupport.h"
#include "dos/ConfigValue.h"
#include "dos/HostSettings.h"
#include "dos/Prefix.h"

namespace {

void CheckValue(const std::string& v) {
    FUZZ_CHECK(v.find('\n') == std::string::npos);
    FUZZ_CHECK(v.empty() || (v.front() != ' ' && v.front() != '\t' && v.back() != ' ' && v.back() != '\t'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = pm::test::Text(data, size);
    const pm::dos::SystemSettings settings = pm::dos::ParseSettings(pm::test::Scratch(), text);
    FUZZ_CHECK(settings.bootDrive >= 'A' && settings.bootDrive <= 'Z');
    bool boot = false;
    for (size_t i = 0; i < settings.drives.size(); ++i) {
        const auto& d = settings.drives[i];
        FUZZ_CHECK(d.letter >= 'A' && d.letter <= 'Z');
        FUZZ_CHECK(i == 0 || settings.drives[i - 1].letter < d.letter);
        FUZZ_CHECK(d.hostRoot.is_absolute());
        boot = boot || d.letter == settings.bootDrive;
    }
    FUZZ_CHECK(boot);
    for (const char* key : {"lock_password_hash", "screen", "boot_drive"})
        if (auto v = pm::dos::ConfigValueIn(text, key)) CheckValue(*v);
    std::string value;
    std::vector<int> badLines;
    if (pm::dos::FindHostSetting(text, "lock_password_hash", &value, &badLines)) CheckValue(value);
    for (size_t i = 0; i < badLines.size(); ++i)
        FUZZ_CHECK(badLines[i] >= 1 && (i == 0 || badLines[i - 1] < badLines[i]));
    return 0;
}

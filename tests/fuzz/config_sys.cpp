// CONFIG.SYS as the base services read it: its SET lines become the OS/2
// environment (each name once, without '=' and not empty) and LIBPATH the
// module search path (no empty folders).
#include "FuzzSupport.h"
#include "dos/Environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const pm::dos::ConfigSys config = pm::dos::ParseConfigSys(pm::test::Text(data, size));
    for (size_t i = 0; i < config.vars.size(); ++i) {
        const auto& [name, value] = config.vars[i];
        FUZZ_CHECK(!name.empty() && name.find('=') == std::string::npos && name.find('\n') == std::string::npos);
        FUZZ_CHECK(value.find('\n') == std::string::npos);
        for (size_t j = 0; j < i; ++j) FUZZ_CHECK(config.vars[j].first != name);
    }
    for (const std::string& dir : config.libPath) FUZZ_CHECK(!dir.empty() && dir.find(';') == std::string::npos);
    return 0;
}

// drawsamples OUT.cpp: draws the sample pictures (platform/wp/SampleDrawing.cpp)
// and writes them as the C++ data the platform links (platform/wp/SampleFiles.h),
// so that drawing them is the build's work, not every first start's.
#include <cstdio>
#include <string>
#include <vector>

#include "SampleDrawing.h"

namespace {

struct Sample {
    const char* symbol;
    std::vector<uint8_t> (*draw)();
};

const Sample kSamples[] = {
    {"kSamplePod", pm::wp::DrawPod},
    {"kSampleDusk", pm::wp::DrawDusk},
    {"kSampleStripes", pm::wp::DrawStripes},
    {"kSampleRipples", pm::wp::DrawRipples},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawsamples OUT.cpp\n");
        return 2;
    }
    std::string text =
        "// Made by tools/drawsamples from platform/wp/SampleDrawing.cpp.\n#include \"SampleFiles.h\"\n\n"
        "namespace pm::wp {\n";
    for (const Sample& s : kSamples) {
        const std::vector<uint8_t> file = s.draw();
        if (file.empty()) {
            std::fprintf(stderr, "drawsamples: %s came out empty\n", s.symbol);
            return 1;
        }
        text += "\nconst unsigned char " + std::string(s.symbol) + "[] = {";
        for (size_t i = 0; i < file.size(); ++i)
            text += (i ? "," : "") + std::string(i % 24 ? "" : "\n") + std::to_string(file[i]);
        text += "};\nconst size_t " + std::string(s.symbol) + "Size = " + std::to_string(file.size()) + ";\n";
    }
    text += "\n}  // namespace pm::wp\n";
    // Written beside and renamed, so that a build stopped halfway leaves no
    // half-written source.
    const std::string temporary = std::string(argv[1]) + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0 ||
        std::rename(temporary.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

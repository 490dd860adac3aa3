// Where the system font's file is. Asking fontconfig means reading and
// parsing its whole configuration, which costs more than the rest of a
// start; so the answer is remembered in the prefix (cache/system-font)
// together with what it depends on, and asked again only when that changed:
// the family asked for, fontconfig's configuration files and folders, the
// usual font folders, and the font file itself.
#pragma once

#include <string>

namespace pm::gpi {

struct FontFile {
    std::string path;
    int index = 0;  // the face within the file
};

// The font file for a family: the remembered one while it is still valid,
// else lookup's answer, which is then remembered (when the prefix exists).
FontFile CachedFontFile(const std::string& family, FontFile (*lookup)(const std::string& family));

}  // namespace pm::gpi

// A host library the display loads when it needs it (dlopen), so that only
// those who use that part need the library installed.
#pragma once

#include <initializer_list>
#include <string>

namespace pm::display {

// One entry point: its name and where its address goes.
struct HostEntry {
    const char* name;
    void** slot;
};

// Opens the library by its soname and looks up every entry point; false with
// a message that names the missing library (and the package that has it) or
// entry point, and then nothing stays loaded.
bool OpenHostLibrary(const char* soname, const char* package, std::initializer_list<HostEntry> entries, void** handle,
                     std::string* error);

}  // namespace pm::display

// Help libraries compared field by field.
#pragma once

#include "help/HelpLibrary.h"

namespace pm::test {

// Decides equality by title and then panel by panel in order, so the same panels in another order
// count as different.
inline bool SameLibrary(const pm::help::Library& a, const pm::help::Library& b) {
    // Equal counts keep the shared index within b.panels.
    if (a.title != b.title || a.panels.size() != b.panels.size()) return false;
    for (size_t i = 0; i < a.panels.size(); ++i) {
        const auto& x = a.panels[i];
        const auto& y = b.panels[i];
        if (x.id != y.id || x.name != y.name || x.title != y.title || x.text != y.text || x.links != y.links)
            return false;
    }
    return true;
}

}  // namespace pm::test

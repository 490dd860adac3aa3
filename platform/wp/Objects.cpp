// WinCreateObject. The one object this shell holds is the desktop: class
// "WPDesktop", object id <WP_DESKTOP>. Its title, location and background
// picture (BACKGROUND=) are kept; the desktop window shows them.
#include <cstdio>
#include <string>
#include <string_view>
#include <strings.h>

#include "pmwp.h"
#include "wp/Desktop.h"

namespace {

// The desktop is a folder, a file system object; handles of those carry 2
// in the high word.
constexpr HOBJECT kDesktopHandle = 0x00020001;

struct Setup {
    std::string objectId;
    std::string background;
    bool haveBackground = false;
};

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// KEY=value pairs separated by ';'. Keys this shell does not know are
// reported and left alone, as the shell leaves settings a class lacks.
void ParseSetup(std::string_view s, Setup* setup)
{
    while (!s.empty()) {
        size_t semi = s.find(';');
        std::string_view item = s.substr(0, semi);
        s = semi == std::string_view::npos ? std::string_view() : s.substr(semi + 1);
        if (item.empty())
            continue;
        size_t eq = item.find('=');
        std::string_view key = item.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        if (SameText(key, "OBJECTID")) {
            setup->objectId = value;
        } else if (SameText(key, "BACKGROUND")) {
            // "path[,mode[,scale[,...]]]": the picture is the part before the first comma.
            setup->background = value.substr(0, value.find(','));
            setup->haveBackground = true;
        } else {
            std::fprintf(stderr, "pm: WinCreateObject setup key %.*s is not implemented\n", int(key.size()),
                         key.data());
        }
    }
}

}  // namespace

PMAPI HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                                       ULONG ulFlags)
{
    if (!pszClassName)
        return NULLHANDLE;
    if (!SameText(pszClassName, "WPDesktop")) {
        std::fprintf(stderr, "pm: WinCreateObject of class %s is not implemented\n", pszClassName);
        return NULLHANDLE;
    }
    Setup setup;
    ParseSetup(pszSetupString ? pszSetupString : "", &setup);
    if (!SameText(setup.objectId, "<WP_DESKTOP>")) {
        std::fprintf(stderr, "pm: WinCreateObject of a second desktop is not implemented\n");
        return NULLHANDLE;
    }
    // The desktop always exists.
    if (ulFlags == CO_FAILIFEXISTS)
        return NULLHANDLE;
    if (ulFlags != CO_REPLACEIFEXISTS && ulFlags != CO_UPDATEIFEXISTS)
        return NULLHANDLE;
    pm::wp::DesktopObject object = pm::wp::QueryDesktopObject();
    if (ulFlags == CO_REPLACEIFEXISTS)
        object.background.clear();
    if (pszTitle && *pszTitle)
        object.title = pszTitle;
    if (pszLocation && *pszLocation)
        object.location = pszLocation;
    if (setup.haveBackground)
        object.background = setup.background;
    pm::wp::SetDesktopObject(object);
    return kDesktopHandle;
}

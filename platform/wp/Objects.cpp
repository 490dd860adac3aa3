// WinCreateObject. The one object this shell holds is the desktop: class
// "WPDesktop", object id <WP_DESKTOP>. An existing object is found by the
// OBJECTID= of the setup string, not by its title: the title and location
// arguments name an object being created, and an update leaves both as they
// are (the desktop's title is its folder's name in the handle table). What
// an update changes is its background picture (BACKGROUND=).
#include <cstdio>
#include <string>
#include <string_view>
#include <strings.h>

#include "pmwp.h"
#include "wp/Background.h"
#include "wp/Desktop.h"
#include "wp/FirstStart.h"
#include "wp/HostDesktop.h"

namespace {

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
            // "path[,mode[,scale[,...]]]": the picture is the part before the
            // first comma; it is always scaled to fill the screen.
            setup->background = value.substr(0, value.find(','));
            setup->haveBackground = true;
        } else {
            std::fprintf(stderr, "pm: WinCreateObject setup key %.*s is not implemented\n", int(key.size()),
                         key.data());
        }
    }
}

}  // namespace

PMAPI HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ, PCSZ pszSetupString, PCSZ, ULONG ulFlags)
{
    if (!pszClassName)
        return NULLHANDLE;
    if (!SameText(pszClassName, "WPDesktop")) {
        std::fprintf(stderr, "pm: WinCreateObject of class %s is not implemented\n", pszClassName);
        return NULLHANDLE;
    }
    Setup setup;
    ParseSetup(pszSetupString ? pszSetupString : "", &setup);
    if (!SameText(setup.objectId, pm::wp::kDesktopObjectId)) {
        std::fprintf(stderr, "pm: WinCreateObject of a second desktop is not implemented\n");
        return NULLHANDLE;
    }
    // The desktop always exists.
    if (ulFlags == CO_FAILIFEXISTS)
        return NULLHANDLE;
    if (ulFlags != CO_REPLACEIFEXISTS && ulFlags != CO_UPDATEIFEXISTS)
        return NULLHANDLE;
    pm::wp::DesktopObject object = pm::wp::QueryDesktopObject();
    // The running desktop is not replaced: replacing resets its settings to
    // those of a new desktop before the setup string applies.
    const bool clear = (ulFlags == CO_REPLACEIFEXISTS && !setup.haveBackground) ||
                       (setup.haveBackground && setup.background.empty());
    // A plain bitmap whose pels lie within its file is taken at once and
    // decoded on the desktop's own time, as the shell works in a process of
    // its own; any other picture is decoded before the request is answered.
    bool deferred = false;
    if (setup.haveBackground && !setup.background.empty()) {
        std::string error;
        bool fWhole = false;
        const HWND hwndDesktop = pm::wp::DesktopWindow();
        bool ok = pm::wp::CheckBackgroundWhole(setup.background, &fWhole, &error);
        if (ok && fWhole && hwndDesktop)
            deferred = true;
        else if (ok)
            ok = pm::wp::LoadBackground(setup.background, &error);
        if (!ok) {
            std::fprintf(stderr, "pm: desktop background %s refused: %s\n", setup.background.c_str(), error.c_str());
            return NULLHANDLE;
        }
    }
    if (clear)
        pm::wp::ClearBackground();
    if (setup.haveBackground || clear)
        object.background = setup.background;
    pm::wp::SetDesktopObject(object, !deferred && (setup.haveBackground || clear));
    if (deferred) WinPostMsg(pm::wp::DesktopWindow(), pm::wp::kMsgLoadBackground, MPVOID, MPVOID);
    if (setup.haveBackground)
        pm::wp::HostBackgroundChanged(object.background);
    return object.handle;
}

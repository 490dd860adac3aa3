// WinCreateObject. The one object this shell holds is the desktop: class
// "WPDesktop", object id <WP_DESKTOP>. An existing object is found by the
// OBJECTID= of the setup string, not by its title: the title and location
// arguments name an object being created, and an update leaves both as they
// are (the desktop's title is its folder's name in the handle table). What
// an update changes is its background picture (BACKGROUND=), which the
// desktop keeps in the user profile (wp/ObjectSettings.h) and shows again at
// its next start.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "pmwp.h"
#include "Background.h"
#include "BackgroundLoader.h"
#include "Desktop.h"
#include "FirstStart.h"
#include "host/HostDesktop.h"
#include "ObjectSettings.h"
#include "SystemEvents.h"

namespace {

struct Setup {
    std::string objectId;
    std::string background;       // the picture's path
    std::string backgroundValue;  // the whole value as given, kept for the next start
    bool haveBackground = false;
};

// KEY=value pairs separated by ';'. Keys this shell does not know are
// reported and left alone, as the shell leaves settings a class lacks.
void ParseSetup(std::string_view s, Setup* setup) {
    for (const pm::wp::SetupPair& pair : pm::wp::SplitSetup(s)) {
        if (pm::wp::SameSetupKey(pair.key, "OBJECTID")) {
            setup->objectId = pair.value;
        } else if (pm::wp::SameSetupKey(pair.key, "BACKGROUND")) {
            // "path[,mode[,scale[,...]]]": the picture is the part before the
            // first comma; it is always scaled to fill the screen.
            setup->background = pair.value.substr(0, pair.value.find(','));
            setup->backgroundValue = pair.value;
            setup->haveBackground = true;
        } else {
            std::fprintf(stderr, "pm: WinCreateObject setup key %.*s is not implemented\n", int(pair.key.size()),
                         pair.key.data());
        }
    }
}

}  // namespace

PMAPI HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ, PCSZ pszSetupString, PCSZ, ULONG ulFlags) {
    if (!pszClassName) return NULLHANDLE;
    if (!pm::wp::SameSetupKey(pszClassName, "WPDesktop")) {
        std::fprintf(stderr, "pm: WinCreateObject of class %s is not implemented\n", pszClassName);
        return NULLHANDLE;
    }
    Setup setup;
    ParseSetup(pszSetupString ? pszSetupString : "", &setup);
    if (!pm::wp::SameSetupKey(setup.objectId, pm::wp::kDesktopObjectId)) {
        std::fprintf(stderr, "pm: WinCreateObject of a second desktop is not implemented\n");
        return NULLHANDLE;
    }
    // The desktop always exists.
    if (ulFlags == CO_FAILIFEXISTS) return NULLHANDLE;
    if (ulFlags != CO_REPLACEIFEXISTS && ulFlags != CO_UPDATEIFEXISTS) return NULLHANDLE;
    pm::wp::DesktopObject object = pm::wp::QueryDesktopObject();
    // The running desktop is not replaced: replacing resets its settings to
    // those of a new desktop before the setup string applies.
    const bool clear =
        (ulFlags == CO_REPLACEIFEXISTS && !setup.haveBackground) || (setup.haveBackground && setup.background.empty());
    // A plain bitmap whose pels lie within its file, and a photo whose
    // header is good, is taken at once and decoded on the desktop's own
    // time, as the shell works in a process of its own (a damaged body is
    // then told on stderr, and the desktop keeps the picture it showed);
    // any other picture is decoded before the request is answered.
    bool deferred = false;
    std::optional<pm::gpi::Surface> picture;
    if (setup.haveBackground && !setup.background.empty()) {
        std::string error;
        bool fLater = false;
        const HWND hwndDesktop = pm::wp::DesktopWindow();
        bool ok = pm::wp::CheckBackgroundHeader(setup.background, &fLater, &error);
        if (ok && fLater && hwndDesktop)
            deferred = true;
        else if (ok)
            ok = (picture = pm::wp::ReadBackground(setup.background, &error)).has_value();
        if (!ok) {
            std::fprintf(stderr, "pm: desktop background %s refused: %s\n", setup.background.c_str(), error.c_str());
            return NULLHANDLE;
        }
    }
    // The desktop keeps its background for the next start, before it shows
    // it: a background that cannot be kept is refused and changes nothing.
    if (setup.haveBackground || clear) {
        std::string error;
        std::optional<std::string> kept;
        if (!setup.background.empty()) kept = setup.backgroundValue;
        if (!pm::wp::StoreObjectSetting(pm::wp::kDesktopObjectId, pm::wp::kBackgroundKey, kept, &error)) {
            std::fprintf(stderr, "pm: desktop background %s refused: %s\n", setup.background.c_str(), error.c_str());
            return NULLHANDLE;
        }
        // Every desktop of the system shows it.
        pm::wp::AnnounceBackground(kept);
    }
    // A picture set here, or none, stands against whatever the loader still
    // decodes for an earlier request (or ahead of this file's copy): its
    // result would land later and show the older picture.
    if (picture || clear) pm::wp::CancelBackgroundRequests();
    if (picture) pm::wp::SetBackground(std::move(*picture));
    if (clear) pm::wp::ClearBackground();
    if (setup.haveBackground || clear) object.background = setup.background;
    pm::wp::SetDesktopObject(object, !deferred && (setup.haveBackground || clear));
    if (deferred) WinPostMsg(pm::wp::DesktopWindow(), pm::wp::kMsgLoadBackground, MPVOID, MPVOID);
    if (setup.haveBackground) pm::wp::HostBackgroundChanged(object.background);
    return object.handle;
}

// The desktop's picture read, decoded and scaled on a thread of its own, so
// that the desktop's thread (the program's, in this process) goes on
// handling input while a large picture decodes. The loader never calls a
// window function but WinPostMsg: the picture comes back to the desktop
// window as a posted message, and the desktop takes it on its own thread.
//
// Only the newest request counts: a result that a later request has
// overtaken is dropped, and the loader keeps at most one finished picture
// waiting to be taken.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gpi/Surface.h"
#include "KeptPicture.h"
#include "pmwin.h"
#include "win/PrivateMessages.h"

namespace pm::wp {

// Posted to the window that asked for a picture once it is ready (or has
// failed); mp1 is the request's number.
constexpr ULONG kMsgBackgroundReady = win::kMsgBackgroundReady;

// Asks for the picture at an OS/2 path, scaled to cx x cy; returns the
// request's number. Earlier requests are overtaken.
ULONG RequestBackground(HWND hwndNotify, std::string_view os2Path, int cx, int cy);

// What a request gave: the picture, or why there is none.
struct LoadedBackground {
    std::optional<gpi::Surface> picture;
    std::string path;
    std::string error;
    // When there is no picture: the last one the desktop showed
    // (KeptPicture.h) at the size asked for, if one was kept.
    std::optional<gpi::Surface> kept;
    // The picture is the kept one, made from the same file unchanged.
    bool fromKept = false;
    // The file the picture was decoded from, when it did not change meanwhile.
    std::optional<KeptSource> source;
};
// For kMsgBackgroundReady: the result of that request when it is still the
// newest one; nothing when a later request overtook it (its result, if any,
// is dropped).
std::optional<LoadedBackground> TakeBackground(ULONG request);

// Keeps a copy of the picture the desktop now shows in the prefix's cache,
// written on the loader's thread (KeptPicture.h); a newer one overtakes it.
// kMsgBackgroundKept (mp1 the copy's number) is posted to hwndNotify once
// it is written, and the window hands it to BackgroundKept.
constexpr ULONG kMsgBackgroundKept = win::kMsgBackgroundKept;
void KeepBackgroundLater(HWND hwndNotify, std::shared_ptr<const gpi::Surface> picture,
                         std::optional<KeptSource> source);
void BackgroundKept(ULONG number);

// Drops every request and result (the desktop goes, the prefix changes).
void CancelBackgroundRequests();

// Whether the newest request has not yet been taken.
bool BackgroundPending();

// Test hook: called on the loader's thread with the path once a picture is
// decoded and before its result is posted; a test can hold the loader there.
// An empty function removes the hook.
void SetBackgroundDecodedHookForTesting(std::function<void(std::string_view os2Path)> hook);

}  // namespace pm::wp

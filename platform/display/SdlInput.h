// What the host window's events mean to PM: SDL mouse, key and text events
// become the window manager's input events (display/Input.h). Pure translation,
// no SDL calls, so it runs (and is tested) without a host display.
#pragma once

#include <SDL2/SDL_events.h>

#include <map>
#include <utility>
#include <vector>

#include "Placement.h"
#include "display/Input.h"

namespace pm::display {

class SdlInput {
public:
    enum class Action {
        None,     // nothing for PM (an event PM has no use for)
        Input,    // input events were appended
        Close,    // the user closes the host window
        Redraw,   // the host window needs its picture again
        Refused,  // only characters the code page lacks were typed
    };

    // The PM screen is screenHeight pels high; SDL's y runs downwards from
    // the top, PM's upwards from the bottom. Until told otherwise the window
    // shows the screen at its own size.
    SdlInput(int screenWidth, int screenHeight)
        : cy_(screenHeight), place_(PlaceScreen(screenWidth, screenHeight, screenWidth, screenHeight)) {}

    // Where the window shows the screen (host pixels), and how many host
    // pixels a unit of SDL's mouse positions is (above 1 on a high-density
    // display whose window sizes are in points).
    void SetPlacement(const Placement& place, float pixelsPerPoint) {
        place_ = place;
        pixelsPerPoint_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f;
    }

    Action Translate(const SDL_Event& ev, std::vector<InputEvent>* out);
    // How many typed characters the code page lacked since the last call
    // (the user hears the alarm for them).
    size_t TakeRefused() { return std::exchange(refused_, 0); }

private:
    InputEvent Key(USHORT vk, USHORT chr, UCHAR scan, bool up) const;

    int cy_;
    Placement place_;
    float pixelsPerPoint_ = 1.0f;
    Uint16 mod_ = 0;         // modifiers as of the last key event
    UCHAR pendingScan_ = 0;  // scan code of the key whose character is awaited
    // The character each key pressed down gave, so its release says it too.
    std::map<UCHAR, USHORT> charOfScan_;
    size_t refused_ = 0;
};

// The PC scan code PM reports for a key (0 when it has none).
UCHAR PmScanCode(SDL_Scancode sc);

}  // namespace pm::display

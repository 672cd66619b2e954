// X11 helpers of the snapshot command. Plain C++; the X library is loaded
// at run time.
//
// The plug-in's view is a window of its own, embedded in the host's window,
// and only the X server holds the combined picture, so the snapshot reads
// it back from the server. Where there is no display at all, the command
// runs a private virtual X server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sv1host {

// The pixels of the rectangle (x, y, width, height) of X window `window`
// (child windows included) on the display named by DISPLAY, row by row, as
// opaque 0xFFRRGGBB. The rectangle must lie on the screen. False with error
// set when the display, the window or the rectangle cannot be read, or the
// display has no true-colour pixels.
bool captureXWindow(unsigned long window, int x, int y, int width, int height, std::vector<std::uint32_t>& argb,
                    std::string& error);

// The user's drag with the left mouse button through the X server (the
// XTest extension, loaded at run time): pressed at (x, y) on the screen,
// moved by (dx, dy) in steps, released. pump runs between the steps, so
// that the window under the pointer follows the drag as it goes. False with
// error set when the display or the extension cannot be reached.
bool dragPointer(int x, int y, int dx, int dy, const std::function<void()>& pump, std::string& error);

// A private virtual X server (Xvfb) on a free display number with a 24-bit
// screen of the given size; DISPLAY names it while it runs. Stopped, and
// DISPLAY unset again, by the destructor.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool start(int width, int height, std::string& error);

private:
    pid_t server = -1;
};

} // namespace sv1host

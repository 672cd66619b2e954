/*
 * Talks to an X server, loading the X libraries with dlopen at run time so that the program needs
 * no link-time X dependency. captureXWindow reads a window rectangle through XGetImage and turns
 * each pixel into 0xFFRRGGBB using the image's own colour masks. dragPointer plays a left-button
 * drag through XTest, flushing and running the caller's pump after every event. VirtualDisplay
 * starts Xvfb, learns its display number through a pipe and points DISPLAY at it, which is the
 * display both functions then open.
 */
#include "xdisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace sv1host {

namespace {

// Position of the lowest set bit of a channel mask, and the channel's width.
void maskShape(unsigned long mask, int& shift, int& bits) {
    // Both outputs are zero for an empty mask, which captureXWindow treats as a non-true-colour
    // display; e.g. 0xff0000 gives shift 16 and bits 8.
    shift = 0;
    bits = 0;
    if (mask == 0)
        return;
    while ((mask & 1ul) == 0) {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1ul) != 0) {
        mask >>= 1;
        ++bits;
    }
}

std::uint32_t channel(unsigned long pixel, int shift, int bits) {
    if (bits == 0)
        return 0;
    const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
    // Wider channels keep their top 8 bits; narrower ones are scaled to 0..255, e.g. a 5-bit value
    // 16 gives 16 * 255 / 31 = 131 and 31 gives 255.
    return static_cast<std::uint32_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

} // namespace

bool dragPointer(int x, int y, int dx, int dy, const std::function<void()>& pump, std::string& error) {
    // RTLD_GLOBAL loads libX11 for everyone, which libXtst relies on for its own X symbols.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr || xtst == nullptr) {
        error = x11 == nullptr ? "the X11 library cannot be loaded" : "the XTest library cannot be loaded";
        return false;
    }
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    using Flush = int (*)(Display*);
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
    using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
    auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    auto flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
    auto fakeMotion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
    auto fakeButton = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
    if (openDisplay == nullptr || closeDisplay == nullptr || flush == nullptr || fakeMotion == nullptr ||
        fakeButton == nullptr) {
        error = "the X11 or XTest library lacks a function";
        return false;
    }
    Display* display = openDisplay(nullptr);
    if (display == nullptr) {
        error = "cannot open the display";
        return false;
    }
    auto send = [&] {
        flush(display);
        pump();
    };
    // Screen -1 and delay 0 move the pointer on the current screen at once; button 1 is the left
    // button.
    fakeMotion(display, -1, x, y, 0);
    send();
    fakeButton(display, 1, True, 0);
    send();
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        // Integer steps end exactly at (x + dx, y + dy); with dx 100 the first step moves by 12
        // and the eighth by 100.
        fakeMotion(display, -1, x + dx * step / kSteps, y + dy * step / kSteps, 0);
        send();
    }
    fakeButton(display, 1, False, 0);
    send();
    closeDisplay(display);
    return true;
}

bool captureXWindow(unsigned long window, int x, int y, int width, int height, std::vector<std::uint32_t>& argb,
                    std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "nothing to capture: the window is empty";
        return false;
    }
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr) {
        error = "the X11 library cannot be loaded";
        return false;
    }
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    using Sync = int (*)(Display*, Bool);
    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
    auto getImage = reinterpret_cast<GetImage>(dlsym(x11, "XGetImage"));
    if (openDisplay == nullptr || closeDisplay == nullptr || sync == nullptr || getImage == nullptr) {
        error = "the X11 library lacks the functions to read a window";
        return false;
    }
    Display* display = openDisplay(nullptr);
    if (display == nullptr) {
        error = "cannot open the display";
        return false;
    }
    sync(display, False);
    XImage* image = getImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                             AllPlanes, ZPixmap);
    if (image == nullptr) {
        closeDisplay(display);
        error = "cannot read the window's pixels";
        return false;
    }
    int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
    maskShape(image->red_mask, redShift, redBits);
    maskShape(image->green_mask, greenShift, greenBits);
    maskShape(image->blue_mask, blueShift, blueBits);
    // Each of the three masks must be non-zero for the shift-and-scale conversion to mean
    // anything.
    if (redBits == 0 || greenBits == 0 || blueBits == 0) {
        // The image is freed through its own function table, so no further symbol has to be looked
        // up.
        image->f.destroy_image(image);
        closeDisplay(display);
        error = "the display has no true-colour pixels (an X server with a 24-bit screen is needed)";
        return false;
    }
    // Row-major order with width pixels per row, index row * width + column.
    argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = image->f.get_pixel(image, column, row);
            argb[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)] =
                0xFF000000u | channel(pixel, redShift, redBits) << 16 | channel(pixel, greenShift, greenBits) << 8 |
                channel(pixel, blueShift, blueBits);
        }
    image->f.destroy_image(image);
    closeDisplay(display);
    return true;
}

VirtualDisplay::~VirtualDisplay() {
    // -1 means start never forked and 0 cannot occur in the parent, so only a real child is
    // signalled and then reaped.
    if (server <= 0)
        return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    unsetenv("DISPLAY");
}

bool VirtualDisplay::start(int width, int height, std::string& error) {
    // Xvfb picks a free display number itself and writes it to the pipe
    // once it accepts connections.
    int ready[2];
    if (pipe(ready) != 0) {
        error = "cannot start a virtual display: no pipe";
        return false;
    }
    // The write end's descriptor number is passed on Xvfb's command line, and fork carries the
    // descriptor itself into the child.
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server = fork();
    if (server == 0) {
        close(ready[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // If exec fails the child exits, closing its write end, so the parent reads end-of-file
        // and sees an empty number.
        _exit(127);
    }
    // The parent's copy of the write end must be closed, or read would never see end-of-file when
    // Xvfb dies without writing.
    close(ready[1]);
    std::string number;
    if (server > 0) {
        constexpr int kStartTimeoutMs = 20000;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        // The timeout applies to each byte, and reading stops at the newline that ends the number,
        // at end-of-file or on an error.
        while (poll(&wait, 1, kStartTimeoutMs) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
    }
    close(ready[0]);
    // A non-numeric or empty answer fails the start; a child that did start is still stopped by
    // the destructor.
    if (server <= 0 || number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        error = "no display, and no virtual one could be started (is Xvfb installed?)";
        return false;
    }
    // Overwrites any DISPLAY already set; an answer of "1" gives ":1".
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

} // namespace sv1host

/*
 * Gives tests a host-like X11 window into which a component is embedded, and drives it with
 * synthetic input. libX11 and libXtst are opened at run time with dlopen and their functions bound
 * into Impl. The constructor opens the display, checks for XTest, creates a top window with a
 * holder child covering it, and shows it with the keyboard focus. When ok() holds, embed() puts
 * the component's peer into the holder. hide and show unmap or map the whole window or only the
 * holder, then run the loop until the embedded window's viewability follows. click, type and
 * pressKey send XTest events to the server.
 */
#include "host_window.h"

#include "rig.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace sv1test {

namespace {

// Where the host's window stands on the screen: away from the corner, so
// that the child window's screen position is not its position in the host.
constexpr int kWindowX = 40;
constexpr int kWindowY = 30;

// Binds a symbol to a typed function pointer; a null library gives a null pointer without calling
// dlsym, and the result says whether the pointer is set.
template <typename Function>
bool load(void* library, const char* name, Function& f) {
    f = library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
    return f != nullptr;
}

} // namespace

// Each function pointer stays null until loadLibraries binds it; error stays empty only while
// every setup step has succeeded, which is what ok() reports.
struct HostWindow::Impl {
    // libX11
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Window (*createSimpleWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                 unsigned long) = nullptr;
    int (*mapWindow)(Display*, Window) = nullptr;
    int (*unmapWindow)(Display*, Window) = nullptr;
    int (*destroyWindow)(Display*, Window) = nullptr;
    int (*setInputFocus)(Display*, Window, int, Time) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    KeyCode (*keysymToKeycode)(Display*, KeySym) = nullptr;
    Bool (*translateCoordinates)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    // libXtst
    Bool (*queryTestExtension)(Display*, int*, int*, int*, int*) = nullptr;
    int (*fakeKeyEvent)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*fakeButtonEvent)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*fakeMotionEvent)(Display*, int, int, int, unsigned long) = nullptr;

    Display* display = nullptr;
    Window window = 0;
    Window holder = 0; // inside window, the whole of it: holds the embedded window
    Window child = 0;  // the embedded window, once there is one
    std::string error;

    bool loadLibraries() {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        void* xtst = dlopen("libXtst.so.6", RTLD_LAZY | RTLD_GLOBAL);
        if (x11 == nullptr || xtst == nullptr) {
            error = x11 == nullptr ? "the X11 library cannot be loaded" : "the XTest library cannot be loaded";
            return false;
        }
        // The && chain stops at the first missing symbol, so every pointer after it stays null and
        // the message cannot name which one is missing.
        const bool all =
            load(x11, "XOpenDisplay", openDisplay) && load(x11, "XCloseDisplay", closeDisplay) &&
            load(x11, "XCreateSimpleWindow", createSimpleWindow) && load(x11, "XMapWindow", mapWindow) &&
            load(x11, "XUnmapWindow", unmapWindow) && load(x11, "XDestroyWindow", destroyWindow) &&
            load(x11, "XSetInputFocus", setInputFocus) && load(x11, "XSync", sync) &&
            load(x11, "XKeysymToKeycode", keysymToKeycode) &&
            load(x11, "XTranslateCoordinates", translateCoordinates) &&
            load(x11, "XGetWindowAttributes", getWindowAttributes) &&
            load(xtst, "XTestQueryExtension", queryTestExtension) && load(xtst, "XTestFakeKeyEvent", fakeKeyEvent) &&
            load(xtst, "XTestFakeButtonEvent", fakeButtonEvent) && load(xtst, "XTestFakeMotionEvent", fakeMotionEvent);
        if (!all)
            error = "the X11 or XTest library lacks a function";
        return all;
    }

    // A zero window, as child is before embed, counts as not viewable. IsViewable also needs every
    // ancestor mapped, so unmapping the holder or the top window makes the child unviewable too.
    bool viewable(Window w) {
        XWindowAttributes attributes;
        return w != 0 && getWindowAttributes(display, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // The host shows its window and, as a window manager does for a window
    // that opens, gives it the keyboard focus.
    bool show() {
        mapWindow(display, window);
        sync(display, False);
        if (!runLoopUntil([this] { return viewable(window); }))
            return false;
        // Focus is set only once the window is viewable, since XSetInputFocus on an unviewable
        // window is an X error.
        setInputFocus(display, window, RevertToParent, CurrentTime);
        sync(display, False);
        return true;
    }

    // A press followed at once by its release; a keysym with no key on the server's keyboard maps
    // to code 0 and fails the test.
    void key(KeySym keysym) {
        const KeyCode code = keysymToKeycode(display, keysym);
        EXPECT_NE(code, 0) << "no key for keysym " << keysym;
        fakeKeyEvent(display, code, True, CurrentTime);
        fakeKeyEvent(display, code, False, CurrentTime);
    }
};

HostWindow::HostWindow(int width, int height) : impl(std::make_unique<Impl>()) {
    Impl& x = *impl;
    if (!x.loadLibraries())
        return;
    x.display = x.openDisplay(nullptr);
    if (x.display == nullptr) {
        x.error = "cannot open the display";
        return;
    }
    // Only whether the extension exists matters; the values it reports are not used.
    int event = 0, error = 0, major = 0, minor = 0;
    if (x.queryTestExtension(x.display, &event, &error, &major, &minor) == False) {
        x.error = "the X server has no XTest extension";
        return;
    }
    const int screen = DefaultScreen(x.display);
    x.window = x.createSimpleWindow(x.display, RootWindow(x.display, screen), kWindowX, kWindowY,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                    BlackPixel(x.display, screen), BlackPixel(x.display, screen));
    // The holder sits at (0, 0) with the window's full size, so a point in the holder is the same
    // point in the host's window.
    x.holder =
        x.createSimpleWindow(x.display, x.window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                             BlackPixel(x.display, screen), BlackPixel(x.display, screen));
    // The holder is mapped before the top window, so the single map in show() brings both on
    // screen.
    x.mapWindow(x.display, x.holder);
    if (!x.show())
        x.error = "the host's window does not come on screen";
}

HostWindow::~HostWindow() {
    Impl& x = *impl;
    if (x.display == nullptr)
        return;
    if (x.window != 0)
        x.destroyWindow(x.display, x.window);
    x.closeDisplay(x.display);
}

bool HostWindow::ok() const { return impl->error.empty(); }

const std::string& HostWindow::error() const { return impl->error; }

bool HostWindow::embed(juce::Component& c) {
    Impl& x = *impl;
    c.setTopLeftPosition(0, 0);
    // Passing the holder as the native parent makes the component's peer a child window of the
    // holder rather than a top-level window.
    c.addToDesktop(0, reinterpret_cast<void*>(x.holder));
    c.setVisible(true);
    juce::ComponentPeer* peer = c.getPeer();
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return false;
    x.child = reinterpret_cast<Window>(peer->getNativeHandle());
    return runLoopUntil([&x] { return x.viewable(x.child); });
}

bool HostWindow::hide(Hide what) {
    Impl& x = *impl;
    // Hide::window unmaps the host's top window, as closing it would; otherwise only the holder
    // goes, and the host's window stays up.
    x.unmapWindow(x.display, what == Hide::window ? x.window : x.holder);
    x.sync(x.display, False);
    if (!runLoopUntil([&x] { return !x.viewable(x.child); }))
        return false;
    // Messages posted while the embedded window went away are handled before returning, so callers
    // see their effects.
    deliverPostedMessages();
    return true;
}

bool HostWindow::show(Hide what) {
    Impl& x = *impl;
    if (what == Hide::window) {
        if (!x.show())
            return false;
    } else {
        x.mapWindow(x.display, x.holder);
        x.sync(x.display, False);
    }
    return runLoopUntil([&x] { return x.viewable(x.child); });
}

bool HostWindow::closeAndReopen() { return hide(Hide::window) && show(Hide::window); }

void HostWindow::click(juce::Component& c, juce::Point<int> at) {
    Impl& x = *impl;
    juce::ComponentPeer* peer = c.getPeer();
    ASSERT_NE(peer, nullptr) << "the component is in no window";
    // The point goes into the peer's coordinates, then into physical pixels by the platform scale:
    // at scale 2, (10, 20) becomes (20, 40).
    const juce::Point<int> inPeer =
        (peer->getComponent().getLocalPoint(&c, at).toDouble() * peer->getPlatformScaleFactor()).roundToInt();
    int screenX = 0, screenY = 0;
    Window under = 0;
    ASSERT_TRUE(x.translateCoordinates(x.display, reinterpret_cast<Window>(peer->getNativeHandle()),
                                       RootWindow(x.display, DefaultScreen(x.display)), inPeer.x, inPeer.y, &screenX,
                                       &screenY, &under));
    // Click to focus: the host's window takes the keyboard focus, then the
    // press reaches the window under the pointer.
    x.setInputFocus(x.display, x.window, RevertToParent, CurrentTime);
    // Screen -1 is the current screen; the motion is in root coordinates, which is why the point
    // was translated to the root window above.
    x.fakeMotionEvent(x.display, -1, screenX, screenY, CurrentTime);
    x.fakeButtonEvent(x.display, Button1, True, CurrentTime);
    x.fakeButtonEvent(x.display, Button1, False, CurrentTime);
    x.sync(x.display, False);
}

void HostWindow::type(const juce::String& text) {
    Impl& x = *impl;
    // Only digits and lowercase letters are accepted, since in X their keysyms equal their
    // character codes: 'a' is 0x61, '0' is 0x30.
    for (const juce::juce_wchar c : text) {
        // Their keysyms are their character codes.
        EXPECT_TRUE(juce::CharacterFunctions::isDigit(c) || (c >= 'a' && c <= 'z')) << "cannot type " << c;
        x.key(static_cast<KeySym>(c));
    }
    x.sync(x.display, False);
}

void HostWindow::pressKey(unsigned long keysym) {
    Impl& x = *impl;
    x.key(static_cast<KeySym>(keysym));
    x.sync(x.display, False);
}

} // namespace sv1test

// A plain VST3 host with a run loop of its own and Xlib windows, for what
// hosts do to a plug-in's editor that JUCE's own hosting does not show.
//
//   sv1_runloop_host BUNDLE.vst3 SCENARIO
// Exits 0 when the scenario holds, 1 otherwise, 2 for a bad command line,
// 77 when there is no X display.
//
// close-mid-round: closes the editor and deletes the instance in the middle
// of a dispatch round, the way JUCE's hosts (7 and 8) can. Their Linux run
// loop polls every registered descriptor, gathers the callbacks of those
// that are ready, and then calls them one after another. A plug-in's
// descriptor handed over with IRunLoop::registerEventHandler gets a callback
// bound to the host's run loop. When an earlier callback of the same round
// (the host's own message queue, which has the lowest descriptor) closes the
// project, the editor's view is removed, the instance deleted and the run
// loop with it; a gathered callback of the plug-in's then still runs, and in
// a real host reads freed memory. Unregistering does not take it back out of
// the round. Timers are different: the host looks them up when it calls
// them, so one removed meanwhile is not called. This host closes the project
// in a round in which a descriptor of the plug-in's is ready (or, when the
// plug-in registered none, in any round after the editor has run a while).
// Its run loop is not freed but marked gone, and counts what is called on it
// afterwards. Holds when nothing was called on the run loop once it was
// gone, the plug-in withdrew all it had registered, and it was served while
// its editor was open.
//
// two-instances: two instances with their editors open, each in a window of
// its own, their views attached to one run loop (as a host with one run loop
// for all its plug-in windows does) or to one each; one of them is removed
// (in some cases after its window was closed). Holds when the remaining
// editor is still served and draws (it answers an Expose of a patch the host
// painted over) and everything is withdrawn from the run loops once both
// are removed.
//
// hidden-window: one instance with its editor open; the host hides its
// window, or the window holding the view inside it, and shows it again,
// keeping the view attached (as hosts that hide a plug-in's window on close
// do). Holds when the plug-in asks for a tick of 50 ms or more while nothing
// of it can be seen, for its 5 ms tick again once shown, and then draws.
//
// drag-from-gone-window: another application drags over the editor's window
// and its own window goes away mid-drag. The editor's window takes drops
// (XdndAware), so it answers a drag by reading the type list of the window
// the drag comes from and sending that window status and finish messages,
// and answers a selection request by writing to the requesting window. Here
// those windows are gone by the time the messages arrive, and the X server
// answers each such call with BadWindow. The plug-in shares the process's X
// error handler with its host, and a host's handler may end the process on
// any error (GTK's does). Holds when no error naming a gone window reached
// the host's handler and the editor still draws afterwards.
#include "vst3module.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/gui/iplugview.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace Steinberg {
DEF_CLASS_IID(FUnknown)
DEF_CLASS_IID(IPluginBase)
DEF_CLASS_IID(IPluginFactory)
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(Linux::IRunLoop)
DEF_CLASS_IID(Linux::IEventHandler)
DEF_CLASS_IID(Linux::ITimerHandler)
namespace Vst {
DEF_CLASS_IID(IComponent)
DEF_CLASS_IID(IEditController)
DEF_CLASS_IID(IConnectionPoint)
DEF_CLASS_IID(IHostApplication)
} // namespace Vst
} // namespace Steinberg

namespace {

using namespace Steinberg;
using Clock = std::chrono::steady_clock;

constexpr auto kEditorOpenFor = std::chrono::milliseconds(1500);
constexpr auto kCloseWithin = std::chrono::seconds(5);

// The host's event loop: descriptors with callbacks, dispatched in rounds
// that poll, gather the ready descriptors' callbacks and call them in turn.
// Its own message queue is an eventfd made first, so it has the lowest number
// of all and its callback comes first in a round.
class EventLoop {
public:
    using Callback = std::shared_ptr<std::function<void()>>;

    EventLoop() : queueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        add(queueFd, [this] { runQueue(); });
    }
    ~EventLoop() { ::close(queueFd); }

    void add(int fd, std::function<void()> fn) {
        callbacks[fd] = std::make_shared<std::function<void()>>(std::move(fn));
    }
    void remove(int fd) { callbacks.erase(fd); }

    // Messages run in the queue's callback, after the timers that are due;
    // a message returning false stays queued for a later round.
    void post(std::function<bool()> message) {
        messages.push_back(std::move(message));
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(queueFd, &one, sizeof one);
    }

    // Timers are looked up when they are called: one removed earlier in a
    // round is not called.
    void addTimer(void* key, std::chrono::milliseconds period, std::function<void()> fn) {
        timers.push_back({key, period, Clock::now() + period, std::move(fn)});
    }
    bool removeTimer(void* key) {
        const auto found = std::find_if(timers.begin(), timers.end(), [key](const Timer& t) { return t.key == key; });
        if (found == timers.end())
            return false;
        timers.erase(found);
        return true;
    }

    // One round. isPluginFd tells the plug-in's descriptors from the host's;
    // the count of those gathered this round is kept for the messages.
    void dispatchRound(const std::function<bool(int)>& isPluginFd) {
        std::vector<pollfd> pfds;
        for (const auto& entry : callbacks)
            pfds.push_back({entry.first, POLLIN, 0});
        auto timeout = std::chrono::milliseconds(50);
        for (const Timer& t : timers)
            timeout = std::min(timeout,
                               std::max(std::chrono::milliseconds(0),
                                        std::chrono::duration_cast<std::chrono::milliseconds>(t.due - Clock::now())));
        ::poll(pfds.data(), static_cast<nfds_t>(pfds.size()), static_cast<int>(timeout.count()));

        const bool timerDue =
            std::any_of(timers.begin(), timers.end(), [](const Timer& t) { return t.due <= Clock::now(); });
        std::vector<Callback> gathered;
        pluginFdsThisRound = 0;
        for (const pollfd& p : pfds) {
            const bool ready = (p.revents & POLLIN) != 0 || (p.fd == queueFd && timerDue);
            if (!ready)
                continue;
            const auto found = callbacks.find(p.fd);
            if (found == callbacks.end())
                continue;
            gathered.push_back(found->second);
            if (isPluginFd(p.fd))
                ++pluginFdsThisRound;
        }
        for (const Callback& fn : gathered)
            (*fn)();
    }

    int pluginFdsGatheredThisRound() const { return pluginFdsThisRound; }

private:
    struct Timer {
        void* key;
        std::chrono::milliseconds period;
        Clock::time_point due;
        std::function<void()> fn;
    };

    void runQueue() {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = ::read(queueFd, &count, sizeof count);

        for (std::size_t i = 0; i < timers.size(); ++i) {
            if (timers[i].due > Clock::now())
                continue;
            timers[i].due = Clock::now() + timers[i].period;
            const auto fn = timers[i].fn; // the callback may remove the timer
            fn();
        }

        std::deque<std::function<bool()>> kept;
        while (!messages.empty()) {
            auto message = std::move(messages.front());
            messages.pop_front();
            if (!message())
                kept.push_back(std::move(message));
        }
        messages = std::move(kept);
        if (!messages.empty()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(queueFd, &one, sizeof one);
        }
    }

    const int queueFd;
    std::map<int, Callback> callbacks;
    std::deque<std::function<bool()>> messages;
    std::vector<Timer> timers;
    int pluginFdsThisRound = 0;
};

// The IRunLoop a host hands the plug-in's view, as JUCE's: a descriptor's
// callback is bound to this object. It is marked gone when the instance is
// deleted; what is called on it after that is counted.
class RunLoop : public Linux::IRunLoop {
public:
    explicit RunLoop(EventLoop& loopIn) : loop(loopIn) {}

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override {
        if (gone)
            ++callsAfterGone;
        if (handler == nullptr)
            return kInvalidArgument;
        auto& handlers = eventHandlers[fd];
        if (handlers.empty())
            loop.add(fd, [this, fd] {
                if (gone) {
                    ++callsAfterGone;
                    return;
                }
                ++servings;
                for (auto* h : eventHandlers[fd])
                    h->onFDIsSet(fd);
            });
        handlers.push_back(handler);
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override {
        if (gone)
            ++callsAfterGone;
        for (auto it = eventHandlers.begin(); it != eventHandlers.end();) {
            auto& handlers = it->second;
            handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
            if (handlers.empty()) {
                loop.remove(it->first);
                it = eventHandlers.erase(it);
            } else {
                ++it;
            }
        }
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override {
        if (gone)
            ++callsAfterGone;
        if (handler == nullptr || ms == 0)
            return kInvalidArgument;
        interval = ms;
        loop.addTimer(handler, std::chrono::milliseconds(ms), [this, handler] {
            if (gone) {
                ++callsAfterGone;
                return;
            }
            ++servings;
            handler->onTimer();
        });
        ++timers;
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override {
        if (gone)
            ++callsAfterGone;
        if (!loop.removeTimer(handler))
            return kInvalidArgument;
        --timers;
        interval = 0;
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    bool ownsDescriptor(int fd) const { return eventHandlers.count(fd) != 0; }
    bool holdsDescriptors() const { return !eventHandlers.empty(); }
    bool holdsRegistrations() const { return !eventHandlers.empty() || timers != 0; }

    bool gone = false;
    int callsAfterGone = 0;
    int servings = 0;                  // callbacks into the plug-in while the run loop lived
    Linux::TimerInterval interval = 0; // of the last timer registered, 0 once it is withdrawn

private:
    EventLoop& loop;
    std::map<int, std::vector<Linux::IEventHandler*>> eventHandlers;
    int timers = 0;
};

class Frame : public IPlugFrame {
public:
    explicit Frame(RunLoop& runLoopIn) : runLoop(runLoopIn) {}
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
            return runLoop.queryInterface(iid, obj);
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    RunLoop& runLoop;
};

// The instance as a host holds it: component and controller, connected,
// and its editor's view in a window holding it inside a top-level window of
// the host's (as a toolkit's widget holds it).
struct Instance {
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IEditController> controller;
    std::unique_ptr<sv1host::Connection> connection;
    IPtr<IPlugView> view;
    Display* display = nullptr;
    Window window = 0;
    Window holder = 0;

    ~Instance() { remove(); }

    // Creates the instance and opens its editor in a window at x, y of the
    // screen, attached with frame. Empty on success, else why not.
    std::string open(sv1host::Vst3Module& module, sv1host::MinimalHost& host, Frame& frame, Display* d, int x, int y) {
        component = module.createComponent(host);
        if (component != nullptr)
            controller = module.createController(*component, host);
        if (controller == nullptr)
            return "no component with an edit controller in the bundle";
        connection = std::make_unique<sv1host::Connection>(component, controller);

        view = owned(controller->createView(Vst::ViewType::kEditor));
        if (view == nullptr)
            return "the plug-in created no editor view";
        ViewRect size{};
        view->getSize(&size);
        display = d;
        const auto w = static_cast<unsigned>(std::max(1, size.getWidth()));
        const auto h = static_cast<unsigned>(std::max(1, size.getHeight()));
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, w, h, 0, 0, 0);
        holder = XCreateSimpleWindow(display, window, 0, 0, w, h, 0, 0, 0);
        XMapWindow(display, holder);
        XMapWindow(display, window);
        // The server has made the windows before the plug-in, on a
        // connection of its own, makes a window in them.
        XSync(display, False);
        view->setFrame(&frame);
        if (view->attached(reinterpret_cast<void*>(holder), kPlatformTypeX11EmbedWindowID) != kResultOk)
            return "the view did not attach to the host's window";
        return {};
    }

    // What a host hides and shows again, keeping the view attached: its
    // own window (closed, or minimised by a window manager), or the window
    // holding the view (its widget hidden).
    enum class Hide { window, holder };
    void hide(Hide what) {
        XUnmapWindow(display, what == Hide::window ? window : holder);
        XSync(display, False);
    }
    void show(Hide what) {
        XMapWindow(display, what == Hide::window ? window : holder);
        XSync(display, False);
    }

    void remove() {
        if (view != nullptr) {
            view->removed();
            view->setFrame(nullptr);
            view = nullptr;
        }
        connection = nullptr;
        if (controller != nullptr)
            controller->terminate();
        if (component != nullptr)
            component->terminate();
        controller = nullptr;
        component = nullptr;
        if (window != 0) {
            XDestroyWindow(display, window);
            XFlush(display);
            window = 0;
            holder = 0;
        }
    }

    // The plug-in's own window inside the host's, or 0.
    Window pluginWindow() const {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, holder, &root, &parent, &children, &count) == 0)
            return 0;
        const Window child = count > 0 ? children[0] : 0;
        if (children != nullptr)
            XFree(children);
        return child;
    }
};

// One instance with its editor open on a run loop of its own, the view's
// run loop and frame the host's, after the editor has run a while.
struct OpenEditor {
    EventLoop loop;
    RunLoop runLoop{loop};
    Frame frame{runLoop};
    Instance instance;

    // Empty on success, else why not.
    std::string open(sv1host::Vst3Module& module, sv1host::MinimalHost& host, Display* display);
};

int fail(const std::string& message) {
    std::fprintf(stderr, "sv1_runloop_host: %s\n", message.c_str());
    return 1;
}

// The host paints a patch of the plug-in's window in a colour of its own
// and has the X server ask the window for that patch again (an Expose; the
// window has no background, so the server leaves the host's colour in
// place). True when the plug-in's drawing has replaced the colour while the
// loop ran, within the time given.
bool answersExpose(Instance& instance, EventLoop& loop, std::chrono::milliseconds within) {
    constexpr unsigned long kHostColour = 0xFF00FF;
    constexpr int kPatch = 64; // pixels, from the window's top-left corner
    Display* display = instance.display;
    const Window window = instance.pluginWindow();
    if (window == 0)
        return false;
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, kHostColour);
    XFillRectangle(display, window, gc, 0, 0, kPatch, kPatch);
    XFreeGC(display, gc);
    XClearArea(display, window, 0, 0, kPatch, kPatch, True);
    XSync(display, False);

    const auto isPluginFd = [](int) { return false; };
    const auto start = Clock::now();
    while (Clock::now() - start < within) {
        loop.dispatchRound(isPluginFd);
        XImage* image = XGetImage(display, window, kPatch / 2, kPatch / 2, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        if (pixel != kHostColour)
            return true;
    }
    return false;
}

void runFor(EventLoop& loop, std::chrono::milliseconds time) {
    const auto isPluginFd = [](int) { return false; };
    const auto start = Clock::now();
    while (Clock::now() - start < time)
        loop.dispatchRound(isPluginFd);
}

std::string OpenEditor::open(sv1host::Vst3Module& module, sv1host::MinimalHost& host, Display* display) {
    if (std::string error = instance.open(module, host, frame, display, 0, 0); !error.empty())
        return error;
    runFor(loop, kEditorOpenFor);
    return {};
}

// Runs the loop until done() holds; false when it does not within the time.
bool runUntil(EventLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds within) {
    const auto isPluginFd = [](int) { return false; };
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > within)
            return false;
        loop.dispatchRound(isPluginFd);
    }
    return true;
}

int closeMidRound(sv1host::Vst3Module& module, sv1host::MinimalHost& host, Display* display) {
    // Made before the plug-in's descriptors, as a host's queue is.
    EventLoop loop;
    RunLoop runLoop(loop);
    Frame frame(runLoop);

    Instance instance;
    if (const std::string error = instance.open(module, host, frame, display, 0, 0); !error.empty())
        return fail(error);

    const auto isPluginFd = [&runLoop](int fd) { return runLoop.ownsDescriptor(fd); };
    const auto opened = Clock::now();
    while (Clock::now() - opened < kEditorOpenFor)
        loop.dispatchRound(isPluginFd);

    // The project is closed in a round in which the plug-in's descriptors
    // were gathered too, as happens by chance in a real host.
    bool closed = false;
    bool withdrewAll = false;
    loop.post([&] {
        if (runLoop.holdsDescriptors() && loop.pluginFdsGatheredThisRound() == 0)
            return false;
        instance.remove();
        withdrewAll = !runLoop.holdsRegistrations();
        runLoop.gone = true; // as JUCE's run loop dies with the last instance
        closed = true;
        return true;
    });
    const auto closing = Clock::now();
    while (!closed && Clock::now() - closing < kCloseWithin)
        loop.dispatchRound(isPluginFd);
    for (int round = 0; round < 3; ++round)
        loop.dispatchRound(isPluginFd);

    std::printf("served while open: %d; calls on the run loop after it was gone: %d\n", runLoop.servings,
                runLoop.callsAfterGone);
    if (!closed)
        return fail("no round with the plug-in's descriptors ready came to close the project in");
    if (runLoop.callsAfterGone != 0)
        return fail("the host's run loop was called after the instance was deleted");
    if (!withdrewAll)
        return fail("the plug-in left registrations with the run loop when its view was removed");
    if (runLoop.servings == 0)
        return fail("the plug-in was never served while its editor was open");
    return 0;
}

int twoInstances(sv1host::Vst3Module& module, sv1host::MinimalHost& host, Display* display) {
    struct Case {
        const char* name;
        bool runLoopEach; // else both views share one
        int removed;      // 0 the instance opened first, 1 the second
        bool hiddenFirst; // its window closed before it is removed
    };
    // clang-format off
    constexpr Case kCases[] = {
        {"one run loop, the first removed",                    false, 0, false},
        {"one run loop, the second removed",                   false, 1, false},
        {"one run loop, the second's window closed, then removed", false, 1, true},
        {"a run loop each, the first removed",                 true,  0, false},
        {"a run loop each, the second removed",                true,  1, false},
    };
    // clang-format on
    constexpr auto kOpenFor = std::chrono::milliseconds(800);
    constexpr auto kDrawsWithin = std::chrono::seconds(3);

    int failures = 0;
    for (const Case& c : kCases) {
        EventLoop loop;
        RunLoop first(loop), second(loop);
        Frame frames[] = {Frame(first), Frame(c.runLoopEach ? second : first)};
        Instance instances[2];
        bool ok = true;
        for (int i = 0; i < 2 && ok; ++i)
            if (const std::string error = instances[i].open(module, host, frames[i], display, 0, 0); !error.empty()) {
                fail(std::string(c.name) + ": " + error);
                ok = false;
            }
        if (ok) {
            runFor(loop, kOpenFor);
            Instance& removed = instances[c.removed];
            Instance& remaining = instances[1 - c.removed];
            if (c.hiddenFirst) {
                removed.hide(Instance::Hide::window);
                runFor(loop, kOpenFor);
            }
            removed.remove();
            const int servedBefore = first.servings + second.servings;
            runFor(loop, kOpenFor);
            const int served = first.servings + second.servings - servedBefore;
            const bool draws = answersExpose(remaining, loop, kDrawsWithin);
            remaining.remove();
            const bool withdrew = !first.holdsRegistrations() && !second.holdsRegistrations();
            std::printf("%s: %s (served %d times in %d ms after the removal), %s\n", c.name,
                        draws ? "the other editor draws" : "THE OTHER EDITOR DRAWS NOTHING", served,
                        static_cast<int>(kOpenFor.count()), withdrew ? "all withdrawn" : "REGISTRATIONS LEFT");
            ok = draws && served > 0 && withdrew;
        }
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0
                         : fail("an editor stopped drawing when another instance was removed, or registrations "
                                "were left");
}

int hiddenWindow(sv1host::Vst3Module& module, sv1host::MinimalHost& host, Display* display) {
    struct Case {
        const char* name;
        Instance::Hide hidden;
    };
    const Case kCases[] = {
        {"the host's window closed", Instance::Hide::window},
        {"the window holding the view hidden", Instance::Hide::holder},
    };
    constexpr Linux::TimerInterval kTick = 5;        // ms: the editor's own timer's period
    constexpr Linux::TimerInterval kHiddenTick = 50; // ms: the least a hidden editor may ask for
    constexpr auto kWithin = std::chrono::seconds(3);

    OpenEditor editor;
    if (const std::string error = editor.open(module, host, display); !error.empty())
        return fail(error);
    EventLoop& loop = editor.loop;
    RunLoop& runLoop = editor.runLoop;
    Instance& instance = editor.instance;
    if (runLoop.interval != kTick)
        return fail("the open editor is not ticked every 5 ms");

    int failures = 0;
    for (const Case& c : kCases) {
        instance.hide(c.hidden);
        const bool slow = runUntil(
            loop, [&] { return runLoop.interval >= kHiddenTick; }, kWithin);
        instance.show(c.hidden);
        const bool fast = runUntil(
            loop, [&] { return runLoop.interval == kTick; }, kWithin);
        const bool draws = fast && answersExpose(instance, loop, kWithin);
        std::printf("%s: %s, %s, %s\n", c.name, slow ? "ticked slowly while hidden" : "TICKED EVERY 5 MS WHILE HIDDEN",
                    fast ? "every 5 ms once shown" : "NOT EVERY 5 MS ONCE SHOWN",
                    draws ? "draws once shown" : "DRAWS NOTHING ONCE SHOWN");
        failures += slow && fast && draws ? 0 : 1;
    }
    return failures == 0 ? 0 : fail("a hidden editor was ticked as often as a shown one, or not brought back");
}

// The windows of the errors that reached the host's X error handler.
std::vector<XID> hostHandlerErrorWindows;

int hostErrorHandler(Display*, XErrorEvent* error) {
    hostHandlerErrorWindows.push_back(error->resourceid);
    return 0;
}

int dragFromGoneWindow(sv1host::Vst3Module& module, sv1host::MinimalHost& host, Display* display) {
    constexpr auto kHandled = std::chrono::milliseconds(1500);
    constexpr auto kDrawsWithin = std::chrono::seconds(3);

    OpenEditor editor;
    if (const std::string error = editor.open(module, host, display); !error.empty())
        return fail(error);
    EventLoop& loop = editor.loop;
    Instance& instance = editor.instance;
    const Window target = instance.pluginWindow();
    if (target == 0)
        return fail("the editor made no window in the host's");
    const Atom xdndAware = XInternAtom(display, "XdndAware", False);
    int numProperties = 0;
    Atom* properties = XListProperties(display, target, &numProperties);
    const bool takesDrops = properties != nullptr &&
                            std::find(properties, properties + numProperties, xdndAware) != properties + numProperties;
    if (properties != nullptr)
        XFree(properties);
    if (!takesDrops)
        return fail("the editor's window takes no drops (no XdndAware): nothing to check");

    // The other application, on a connection of its own: a window that
    // offers four types and is gone before its messages arrive.
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr)
        return fail("no second connection to the X server");
    const auto atom = [other](const char* name) { return XInternAtom(other, name, False); };
    const Atom types[] = {atom("text/uri-list"), atom("text/plain"), atom("UTF8_STRING"), atom("STRING")};
    const auto goneWindow = [&] {
        const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
        XChangeProperty(other, w, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types), 4);
        XSync(other, False);
        XDestroyWindow(other, w);
        XSync(other, False);
        return w;
    };
    const auto sendToTarget = [&](XEvent& event) {
        XSendEvent(other, target, False, NoEventMask, &event);
        XSync(other, False);
    };
    const auto dndMessage = [&](const char* type, Window source, long l1, long l2, long l3, long l4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        sendToTarget(event);
    };
    constexpr long kVersion3MoreThanThreeTypes = (3L << 24) | 1;
    const long position = (40L << 16) | 40; // on the screen, inside the editor's window
    const long copy = static_cast<long>(atom("XdndActionCopy"));

    // A drag that is dropped, and one that leaves again.
    const Window dropped = goneWindow();
    dndMessage("XdndEnter", dropped, kVersion3MoreThanThreeTypes, static_cast<long>(types[0]),
               static_cast<long>(types[1]), static_cast<long>(types[2]));
    dndMessage("XdndPosition", dropped, 0, position, CurrentTime, copy);
    dndMessage("XdndDrop", dropped, 0, CurrentTime, 0, 0);
    runFor(loop, kHandled);
    const Window left = goneWindow();
    dndMessage("XdndEnter", left, kVersion3MoreThanThreeTypes, static_cast<long>(types[0]), 0, 0);
    dndMessage("XdndPosition", left, 0, position, CurrentTime, copy);
    dndMessage("XdndLeave", left, 0, 0, 0, 0);
    runFor(loop, kHandled);
    // A request for the drag selection from a window that is gone.
    const Window requestor = goneWindow();
    XEvent request{};
    request.xselectionrequest.type = SelectionRequest;
    request.xselectionrequest.owner = target;
    request.xselectionrequest.requestor = requestor;
    request.xselectionrequest.selection = atom("XdndSelection");
    request.xselectionrequest.target = types[0];
    request.xselectionrequest.property = atom("JXSelectionWindowProperty");
    request.xselectionrequest.time = CurrentTime;
    sendToTarget(request);
    runFor(loop, kHandled);
    XCloseDisplay(other);

    const Window gone[] = {dropped, left, requestor};
    const auto aboutGone = std::count_if(hostHandlerErrorWindows.begin(), hostHandlerErrorWindows.end(), [&](XID w) {
        return std::find(std::begin(gone), std::end(gone), w) != std::end(gone);
    });
    const bool draws = answersExpose(instance, loop, kDrawsWithin);
    std::printf("errors naming a gone window that reached the host's handler: %ld; %s\n", static_cast<long>(aboutGone),
                draws ? "the editor draws afterwards" : "THE EDITOR DRAWS NOTHING AFTERWARDS");
    if (aboutGone != 0)
        return fail("the plug-in's X errors about another application's gone window reached the host's handler, "
                    "which may end the host");
    return draws ? 0 : fail("the editor stopped drawing after the drags");
}

} // namespace

int main(int argc, char** argv) {
    const std::map<std::string, int (*)(sv1host::Vst3Module&, sv1host::MinimalHost&, Display*)> scenarios = {
        {"close-mid-round", closeMidRound},
        {"two-instances", twoInstances},
        {"hidden-window", hiddenWindow},
        {"drag-from-gone-window", dragFromGoneWindow},
    };
    const auto scenario = argc == 3 ? scenarios.find(argv[2]) : scenarios.end();
    if (scenario == scenarios.end()) {
        std::fprintf(stderr, "usage: sv1_runloop_host BUNDLE.vst3 "
                             "close-mid-round|two-instances|hidden-window|drag-from-gone-window\n");
        return 2;
    }
    // Under a bare X server the plug-in's JUCE asks for atoms that do not
    // exist; Xlib's default handler would end the process on that error. The
    // host's handler only notes each error's window.
    XSetErrorHandler(hostErrorHandler);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::printf("no X display: skipping\n");
        return 77;
    }
    int result = 0;
    {
        sv1host::MinimalHost host;
        sv1host::Vst3Module module;
        std::string error;
        result = module.open(argv[1], error) ? scenario->second(module, host, display) : fail(error);
    }
    XCloseDisplay(display);
    return result;
}

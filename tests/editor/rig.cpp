#include "rig.h"

#include "ui/toolkit/uxdraw.h"

#include <dlfcn.h>

namespace juce {
// The message loop's step, as the plug-in client's own loop uses it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace sv1test {

namespace {

// A program that is not a JUCE application dies in Xlib's default error
// handler on the atoms JUCE asks a bare X server for; JUCE applications
// replace the handler, and so must the tests.
void installXErrorHandler() {
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    ASSERT_NE(x11, nullptr) << "no X11 library";
    auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
    ASSERT_NE(set, nullptr);
    set([](void*, void*) { return 0; });
}

class JuceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        installXErrorHandler();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] ::testing::Environment* const kJuce = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

void mouseEvent(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods) {
    juce::ComponentPeer* peer = c.getPeer();
    ASSERT_NE(peer, nullptr) << "the component is in no window";
    const juce::Point<float> inPeer = peer->getComponent().getLocalPoint(&c, at);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
}

} // namespace

juce::File settingsFile() { return home().getChildFile("Sorvane 1/Sorvane1.props"); }

void writeSettings(std::initializer_list<std::pair<const char*, const char*>> values) {
    juce::XmlElement root("PROPERTIES");
    for (const auto& [name, val] : values) {
        auto* e = root.createNewChildElement("VALUE");
        e->setAttribute("name", name);
        e->setAttribute("val", val);
    }
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(root.writeTo(settingsFile()));
}

juce::PropertiesFile& userSettings(PluginProcessor& p) { return *p.settings.getUserSettings(); }

void CloseEditor::operator()(VelmoraASICEditor* editor) const {
    editor->processor.editorBeingDeleted(editor);
    delete editor;
}

EditorPtr openEditor(PluginProcessor& p) {
    auto* editor = dynamic_cast<VelmoraASICEditor*>(p.createEditorIfNeeded());
    EXPECT_NE(editor, nullptr);
    return EditorPtr(editor);
}

void showInWindow(juce::Component& c) {
    c.setVisible(true);
    c.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    ASSERT_NE(c.getPeer(), nullptr);
    ASSERT_NE(c.getPeer()->getNativeHandle(), nullptr) << "no X server";
}

bool runLoopUntil(const std::function<bool()>& done, int maxMs) {
    const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(maxMs);
    while (!done()) {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}

void deliverPostedMessages() {
    // One step drains the whole message queue, messages posted on the way
    // included; the further steps take what the X server sent. Bounded:
    // timers keep posting while the loop runs.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
    }
}

void letTimersRun(int periodMs, int ticks) {
    struct Probe : juce::Timer {
        void timerCallback() override { ++fired; }
        int fired = 0;
    } probe;
    probe.startTimer(periodMs);
    EXPECT_TRUE(runLoopUntil([&] { return probe.fired >= ticks; })) << "the timers did not run";
}

void mouseDown(juce::Component& c, juce::Point<float> at, bool right) {
    mouseEvent(
        c, at,
        juce::ModifierKeys(right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
}

void mouseDrag(juce::Component& c, juce::Point<float> at, bool right) { mouseDown(c, at, right); }

void mouseUp(juce::Component& c, juce::Point<float> at) { mouseEvent(c, at, juce::ModifierKeys()); }

void clickButtonDirectly(juce::Button& button) {
    const juce::Point<float> centre = button.getLocalBounds().getCentre().toFloat();
    mouseDown(button, centre);
    mouseUp(button, centre);
}

void pressKey(juce::Component& c, const juce::KeyPress& key) {
    juce::ComponentPeer* peer = c.getPeer();
    ASSERT_NE(peer, nullptr) << "the component is in no window";
    peer->handleKeyPress(key);
}

juce::Colour pixelAt(juce::Component& c, int x, int y) {
    return c.createComponentSnapshot({x, y, 1, 1}, true, 1.0f).getPixelAt(0, 0);
}

juce::Colour drawn(const tul::UXColor& c) { return tul::UXDrawContext::toColour(c); }

void sendController(PluginProcessor& p, int controller, int value) {
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, value), 0);
    p.processBlock(buffer, midi);
}

juce::Rectangle<int> inkOf(const juce::Image& image, juce::Colour background) {
    juce::Rectangle<int> box;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y) != background) {
                const juce::Rectangle<int> p(x, y, 1, 1);
                box = any ? box.getUnion(p) : p;
                any = true;
            }
    return box;
}

namespace {

juce::StringArray entriesOf(const juce::File& folder) {
    juce::StringArray names;
    for (const juce::File& f :
         folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add(f.getFileName());
    return names;
}

// Lifts every mouse button still held: a press whose window closed before
// its release leaves the framework's mouse source pressed, and the next
// press, taken for a drag, would reach nothing. The release goes through a
// window of its own, away from anything a test shows.
void releaseHeldButtons() {
    for (const juce::MouseInputSource& source : juce::Desktop::getInstance().getMouseSources()) {
        if (!source.isDragging())
            continue;
        juce::Component elsewhere;
        elsewhere.setBounds(0, 0, 1, 1);
        elsewhere.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        if (juce::ComponentPeer* peer = elsewhere.getPeer())
            peer->handleMouseEvent(source.getType(), {}, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis(), {},
                                   source.getIndex());
    }
}

} // namespace

// Taken once per test: the test itself may call SetUp between its cases.
EditorTest::EditorTest() : homeEntries(entriesOf(home())) {}

void EditorTest::SetUp() { removeUserFiles(); }

void EditorTest::TearDown() {
    releaseHeldButtons();
    // Messages a test's components posted and nobody delivered would
    // otherwise run in the next test; and the framework's queue takes
    // messages from its front, so a long one left behind costs every later
    // delivery.
    deliverPostedMessages();
    ASSERT_TRUE(home().getFullPathName().startsWith("/tmp/")) << home().getFullPathName();
    for (const juce::String& name : entriesOf(home()))
        if (!homeEntries.contains(name))
            home().getChildFile(name).deleteRecursively();
}

} // namespace sv1test

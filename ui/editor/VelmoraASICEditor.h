// The plug-in's editor window. It owns every pane by value: the top bar, the
// two page-button columns, the bottom bar, nine instances (parts 0 to 8) of
// each per-part page, one of every other page and tool page, and the shared
// message overlay. Pages are built once and live exactly as long as the
// window; showing a page or switching the part only changes which panes are
// children of the window.
//
// Window layout in design units: the top bar across the top; below it the
// upper page area with its button column on the left; 15 units lower the
// lower page area with its column; the bottom bar across the bottom. The
// window shows the design scaled by one factor, layoutScale.
//
// Threading contract:
// - Construction, destruction and every operation run on the message thread,
//   except the two below.
// - parameterChanged (the parameter tree's listener callback) runs on
//   whichever thread changed a parameter, often the audio thread: it only
//   records the value in the processor's fan-out slot (no allocation, lock
//   or post). The 5 ms timer drains the fan-out: the changes reach the panes
//   and the widgets' bindings on the message thread.
// - The same tick stores the controllers learned on the audio thread: the
//   processor's own learn timer rests while the editor is open, so an idle
//   editor wakes the message thread through one timer only.
// - Out of sight (the host hid or minimised the window it sits in, and kept
//   the view) the timer stops and nothing is painted; the processor's learn
//   timer stores learned controllers meanwhile. Changes and a new state wait
//   in the fan-out and the processor's flag, and the editor catches up with
//   one tick the moment it is back in sight.
// - addToState may run on the host's thread that saves the state: it reads
//   only the geometry and skin the message thread last published (atomics).
#pragma once

#include "ui/editor/BottomPane.h"
#include "ui/editor/CalibrationPane.h"
#include "ui/editor/DevPane.h"
#include "ui/editor/HardwarePane.h"
#include "ui/editor/LeftPane.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/RandomizerPane.h"
#include "ui/editor/SettingsPane.h"
#include "ui/editor/TopPane.h"
#include "ui/editor/WindowSight.h"
#include "ui/editors/WaveEditPane.h"
#include "ui/editors/WaveEnvPane.h"
#include "ui/pages/AmpEnvPane.h"
#include "ui/pages/AnalyzerPane.h"
#include "ui/pages/FilterEnvPane.h"
#include "ui/pages/FilterPane.h"
#include "ui/pages/GlobalPane.h"
#include "ui/pages/InstrumentPane.h"
#include "ui/pages/LfosPane.h"
#include "ui/pages/MainPane.h"
#include "ui/pages/MultiPane.h"
#include "ui/pages/OscPane.h"
#include "ui/toolkit/AlertDialog.h"
#include "ui/toolkit/EditorHost.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class ViewPreviewPane;

class VelmoraASICEditor : public PluginEditor, public EditorHost, public juce::Timer {
public:
    static constexpr int kNumParts = 9;
    static constexpr int kTimerMs = 5;
    // Design units between the upper and the lower page area.
    static constexpr int kAreaGap = 15;

    template <typename Page>
    using PartPages = std::array<Page, kNumParts>;

    // Made by the processor's createEditor only.
    explicit VelmoraASICEditor(PluginProcessor& processor);
    ~VelmoraASICEditor() override;

    // The processor's open editor when it is one of this class, else null.
    // Panes, widgets and menus act on the window through it.
    static VelmoraASICEditor* activeEditorOf(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    // Resizes store the new scale as the user's ("LayoutScale"), except the
    // opening's own size, what reaches the window while it is on screen but
    // not painted yet (a host or window manager settling the window; the
    // first paint then brings the opening's size back), and sizes below the
    // smallest.
    void resized() override;
    // Whether the window has been painted since it opened.
    bool hasBeenPainted() const { return painted; }
    void moved() override;
    // Fixes the design sizes of the panes, the natural size, the resize
    // limits and the window's first size and skin. Once, from the constructor.
    void finalizeLayout() override;
    void addToState(juce::XmlElement* xml) override;
    void timerCallback() override;
    void parameterChanged(const juce::String& id, float value) override;

    // Shows part's page instances (0 the single part, 1 to 8 the
    // instruments) in the areas that show a per-part page. Other values are
    // ignored.
    void setCurrentPart(int part);
    // The green skin on or off; stored under "Jadeline".
    void setJadeline(bool on);
    // The classic look on or off, passed to every pane; stored under
    // "ClassicMode".
    void setClassicMode(bool on);
    void showCalibrationPane();
    // Shows the user-wave editor, at user wave n when n is 0 to 121.
    void showWaveEditPane(int n);

    // Puts a page of that area on screen in place of whichever page of the
    // area was there: willShow, visible, child, repaint.
    void showInUpperArea(EditorPane& page);
    void showInLowerArea(EditorPane& page);

    // What the toolkit asks of the window (EditorHost.h).
    void showOverlay(EditorPane& overlay) override;
    void closeOverlay() override;
    bool greenSkinShown() const override { return greenSkin; }
    int windowHeight() const override { return getHeight(); }
    void slidePages(int offsetPixels) override;
    void showMessage(const juce::String& text, const juce::String& okText, const juce::String& cancelText,
                     std::function<void(bool)> onClose) override;
    void controllerMapChanged() override;

    // --- Members, in construction order -------------------------------------
    TopPane topPane;
    UpperLeftPane upperLeftPane;
    LowerLeftPane lowerLeftPane;
    BottomPane bottomPane;
    PartPages<MainPane> mainPanes;
    PartPages<Osc1Pane> osc1Panes;
    PartPages<Osc2Pane> osc2Panes;
    PartPages<FilterPane> filterPanes;
    GlobalPane globalPane;
    MultiPane multiPane;
    PartPages<WaveEnvPane> waveEnvPanes;
    PartPages<FilterEnvPane> filterEnvPanes;
    PartPages<AmpEnvPane> ampEnvPanes;
    PartPages<LfosPane> lfosPanes;
    PartPages<InstrumentPane> instrumentPanes; // instance 0 is never shown
    CalibrationPane calibrationPane;
    HardwarePane hardwarePane;
    SettingsPane settingsPane; // in no list: never shown, never laid out
    WaveEditPane waveEditPane;
    AnalyzerPane analyzerPane;
    RandomizerPane randomizerPane;
    DevPane devPane;
    // Filled by the constructor, never changed afterwards.
    std::vector<EditorPane*> upperAreaPanes; // 38 pages
    std::vector<EditorPane*> lowerAreaPanes; // 51 pages
    std::vector<EditorPane*> allPanes;       // frame, then upper, then lower: 93
    // A developer's preview of displays no page shows yet, made only when a
    // view request asks for it; it then joins lowerAreaPanes and allPanes.
    std::unique_ptr<EditorPane> developerPreview;
    AlertDialog alertDialog;
    // The one overlay on screen, or null. Overlays put themselves here.
    juce::Component* currentOverlay = nullptr;
    bool greenSkin = false;
    SlideHandle slideHandle; // never on screen
    int slideOffset = 0;     // pixels, 0 or negative
    int currentPart = 0;
    std::vector<juce::String> listenedParameterIDs;
    // A developer's test pane, made only when the developer view request
    // asks for it (EditorViewRequest.h); null otherwise.
    std::unique_ptr<EditorPane> developerPage;
    // Developer tools only (a view request): the graphic views of one part
    // over both page areas, until their own pages show them. Null otherwise.
    std::unique_ptr<ViewPreviewPane> viewPreview;

private:
    void showInArea(EditorPane& page, const std::vector<EditorPane*>& area);
    void fillPaneLists();
    void listenToParameters();
    // The message-thread half of a parameter change: part switching, then
    // every pane's parameterChanged.
    void deliverChange(int slot, const juce::String& id, float value);
    // Out of sight: no timer work; back: one tick at once, then the timer.
    void windowSightChanged(bool inSight);
    // Publishes the geometry and skin for addToState and writes them into
    // the processor's stored "Editor" element.
    void storeGeometry();
    // The first window size: the stored "Editor" element's or the scale's,
    // limited to what the constrainer allows, and to the display.
    struct OpeningSize {
        juce::Rectangle<int> size;
        bool haveElement = false;  // the project's "Editor" element is there
        bool elementSkin = false;  // and its skin
        bool elementSized = false; // its size decided the window's
        bool fitted = false;       // the display made it smaller
    };
    OpeningSize initialSize();
    // Keeps the window's scale as the user's, unless the stored scale gives
    // this width already.
    void storeScale();
    // The user's stored scale within the resize limits; 0 when none is
    // stored or the stored value is no scale.
    float storedScale() const;

    // What addToState writes; published by the message thread.
    struct PublishedGeometry {
        std::atomic<int> x{0}, y{0}, width{0}, height{0};
        std::atomic<bool> green{false};
    };
    PublishedGeometry published;
    // Set once finalizeLayout has sized the window: before that the bounds
    // are not the window's and must not reach the stored element.
    bool layoutDone = false;
    // Set by the first paint. A window on screen that has not been painted
    // is still opening: nobody can have chosen the size it gets meanwhile.
    bool painted = false;
    // The size the constructor gave the window, whether the window got
    // another while on screen before its first paint, and whether it is being
    // given its own back.
    juce::Point<int> openingSize;
    bool resizedOnScreenBeforePaint = false;
    bool restoringOpeningSize = false;
    void restoreOpeningSize();
    // The scale of the window's last size at or above the smallest.
    float settledScale = 0.0f;

    // The processor's: this editor's listened slots and its widgets' bindings.
    ParameterFanOut& fanOut;
    int multiModeSlot = -1;
    int selectedInstrumentSlot = -1;
    juce::RangedAudioParameter* multiModeParameter = nullptr;
    juce::RangedAudioParameter* selectedInstrumentParameter = nullptr;

    // Last: it goes first, so no change of sight reaches a half-destroyed
    // editor.
    WindowSight windowSight{*this, [this](bool inSight) { windowSightChanged(inSight); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraASICEditor)
};

/*
 * Turns a view request (key=value pairs separated by ';') into changes of an open editor. parse
 * checks every pair and fills a Request without changing the editor. apply then sets the look,
 * size and pages at once. It puts the steps that need a window on screen on timer callbacks
 * holding SafePointers, so a component gone meanwhile ends them. previewPane makes the developer
 * preview on first use. applyFromEnvironment runs parse and then apply.
 */
#include "ui/editor/EditorViewRequest.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/DisplayPreviewPane.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/editor/ViewPreviewPane.h"
#include "ui/editor/WidgetGallery.h"

#include <cstdio>

namespace EditorViewRequest {

namespace {

// How long after the editor's construction a requested list opens or the
// playing surface is pressed: the window is on screen by then. A list
// stays open only while its window has the focus, as it has after the
// user's click; a window a busy machine maps late may not have it yet and
// the list closes at once: so it is looked at as often again, up to
// kOpenListChecks times, and opened again while it is not open.
constexpr int kOnScreenDelayMs = 300;
// With the 300 ms delay, the list is looked at for up to 1.5 s after the request is applied.
constexpr int kOpenListChecks = 5;
// The input source a requested press of the playing surface stands for:
// the mouse.
constexpr int kPressSource = 0;

// Each call schedules one look after kOnScreenDelayMs and, while checksLeft > 1, the next call. A
// value of 5 gives looks at 300, 600, 900, 1200 and 1500 ms; a destroyed combo box nulls the
// SafePointer and ends the chain.
void keepListOpen(juce::Component::SafePointer<SV1ComboBox> target, int checksLeft) {
    juce::Timer::callAfterDelay(kOnScreenDelayMs, [target, checksLeft] {
        if (target == nullptr)
            return;
        // Reopens only a closed popup, giving the box the keyboard focus first as a user's click
        // would.
        if (!target->comboBox.isPopupActive()) {
            target->comboBox.grabKeyboardFocus();
            target->comboBox.showPopup();
        }
        if (checksLeft > 1)
            keepListOpen(target, checksLeft - 1);
    });
}

// A page by name, with the column button that stands for it (-1 for a page
// without one: the tool pages, the instrument settings).
struct PageName {
    const char* name;
    bool upper;
    int button;
    EditorPane& (*page)(VelmoraASICEditor&);
};

// Indexes by currentPart, so the request shows the page of the part that is current when it is
// parsed.
template <typename Page>
EditorPane& ofPart(VelmoraASICEditor& e, VelmoraASICEditor::PartPages<Page>& pages) {
    return pages[static_cast<std::size_t>(e.currentPart)];
}

// Names are distinct, and findPage also matches the area, so "main" under lower is an error.
const PageName kPages[] = {
    {"main", true, UpperLeftPane::kMain, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.mainPanes); }},
    {"osc1", true, UpperLeftPane::kOsc1, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.osc1Panes); }},
    {"osc2", true, UpperLeftPane::kOsc2, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.osc2Panes); }},
    {"filter", true, UpperLeftPane::kFilter,
     [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.filterPanes); }},
    {"global", true, UpperLeftPane::kGlobal, [](VelmoraASICEditor& e) -> EditorPane& { return e.globalPane; }},
    {"multi", true, UpperLeftPane::kMulti, [](VelmoraASICEditor& e) -> EditorPane& { return e.multiPane; }},
    {"waveenv", false, LowerLeftPane::kWaveEnv,
     [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.waveEnvPanes); }},
    {"filterenv", false, LowerLeftPane::kFilterEnv,
     [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.filterEnvPanes); }},
    {"ampenv", false, LowerLeftPane::kVolEnv,
     [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.ampEnvPanes); }},
    {"lfos", false, LowerLeftPane::kLfos, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.lfosPanes); }},
    {"instrument", false, -1, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.instrumentPanes); }},
    {"calibration", false, -1, [](VelmoraASICEditor& e) -> EditorPane& { return e.calibrationPane; }},
    {"hardware", false, -1, [](VelmoraASICEditor& e) -> EditorPane& { return e.hardwarePane; }},
    {"waveedit", false, -1, [](VelmoraASICEditor& e) -> EditorPane& { return e.waveEditPane; }},
    {"analyzer", false, -1, [](VelmoraASICEditor& e) -> EditorPane& { return e.analyzerPane; }},
    {"randomizer", false, -1, [](VelmoraASICEditor& e) -> EditorPane& { return e.randomizerPane; }},
    {"dev", false, -1, [](VelmoraASICEditor& e) -> EditorPane& { return e.devPane; }},
};

const PageName* findPage(const juce::String& name, bool upper) {
    for (const PageName& p : kPages)
        if (p.upper == upper && name == p.name)
            return &p;
    return nullptr;
}

// Maps off to 0 and on to 1; any other value returns false and leaves out unchanged.
bool parseSwitch(const juce::String& value, const char* off, const char* on, int& out) {
    if (value == off)
        out = 0;
    else if (value == on)
        out = 1;
    else
        return false;
    return true;
}

// How many times a requested size item looks for the window's first paint.
constexpr int kPaintChecks = 20;

// Each callback either picks the item, once the window has been painted or checksLeft has reached
// 0, or tries again with one check fewer. A value of 20 gives at most 21 callbacks, about 6.3 s,
// after which the item is picked anyway.
void pickSizeItemWhenPainted(juce::Component::SafePointer<VelmoraASICEditor> window, float factor, int checksLeft) {
    // As the user picks it from the Functions menu: on a window that has
    // been painted, so on a busy machine later than the delay alone.
    juce::Timer::callAfterDelay(kOnScreenDelayMs, [window, factor, checksLeft] {
        if (window == nullptr)
            return;
        if (window->hasBeenPainted() || checksLeft <= 0)
            window->topPane.functionsMenu.setSize(factor);
        else
            pickSizeItemWhenPainted(window, factor, checksLeft - 1);
    });
}

} // namespace

// Splits at ';', drops empty pieces and splits each pair at its first '='. The first bad pair
// stops parsing, and error names it; a later pair for the same field overwrites an earlier one.
bool parse(VelmoraASICEditor& editor, const juce::String& text, Request& out, juce::String& error) {
    juce::StringArray pairs;
    pairs.addTokens(text, ";", "");
    pairs.removeEmptyStrings();
    for (const juce::String& pair : pairs) {
        const juce::String key = pair.upToFirstOccurrenceOf("=", false, false);
        const juce::String value = pair.fromFirstOccurrenceOf("=", false, false);
        // A pair without '=' falls into the empty branch and fails.
        bool ok = pair.containsChar('=');
        if (!ok) {
        } else if (key == "skin") {
            ok = parseSwitch(value, "classic", "green", out.green);
        } else if (key == "classic") {
            ok = parseSwitch(value, "0", "1", out.classic);
        } else if (key == "scale") {
            const double s = value.getDoubleValue();
            // Digits and dots only, from 0.5 to 4 inclusive: "1.5" passes, while "-1" and "1e1"
            // fail.
            ok = value.containsOnly("0123456789.") && s >= 0.5 && s <= 4.0;
            out.scale = static_cast<float>(s);
        } else if (key == "preset") {
            const juce::String bank = value.upToFirstOccurrenceOf(":", false, false);
            const juce::String program = value.fromFirstOccurrenceOf(":", false, false);
            // Bank and program are one to three digits each, so "2:15" gives bank 2, program 15.
            // The bank must also be below the processor's factory bank count.
            ok = value.containsChar(':') && bank.isNotEmpty() && program.isNotEmpty() &&
                 bank.containsOnly("0123456789") && program.containsOnly("0123456789") && bank.length() < 4 &&
                 program.length() < 4;
            out.presetBank = bank.getIntValue();
            out.presetProgram = program.getIntValue();
            ok = ok && out.presetBank < editor.processor.presetManager.numFactoryBanks;
        } else if (key == "open") {
            ok = parseSwitch(value, "banks", "programs", out.openList);
            // Shifts to 1 for banks and 2 for programs; apply opens the bank box for 1 and the
            // program box otherwise.
            out.openList += 1;
        } else if (key == "press") {
            ok = value == "1";
            out.press = ok;
        } else if (key == "sizeitem") {
            ok = value == "50" || value == "75" || value == "100";
            out.sizeItem = static_cast<float>(value.getIntValue()) / 100.0f;
        } else if (key == "lower" && value == "preview") {
            out.preview = true;
        } else if (key == "upper" && value == "widgets") {
            out.widgets = true;
        } else if (key == "views") {
            ok = value.length() == 1 && value.containsOnly("012345678");
            out.views = value.getIntValue();
        } else if (key == "upper" || key == "lower") {
            const bool upper = key == "upper";
            const PageName* page = findPage(value, upper);
            // An unknown page, or a page from the other area, fails; otherwise the pane and its
            // column button are stored.
            ok = page != nullptr;
            (upper ? out.upper : out.lower) = ok ? &page->page(editor) : nullptr;
            (upper ? out.upperButton : out.lowerButton) = ok ? page->button : -1;
        } else {
            ok = false;
        }
        if (!ok) {
            error = "cannot show '" + pair + "'";
            return false;
        }
    }
    // The pressed surface belongs to the preview pane, which only lower=preview shows.
    if (out.press && !out.preview) {
        error = "press=1 needs lower=preview";
        return false;
    }
    return true;
}

// Order: skin and look, size, the named pages, then the preview, which replaces any lower page
// given too. After that come the widgets, the view preview, the preset, and last the delayed
// steps. A field that fails its check here leaves that part unchanged.
void apply(VelmoraASICEditor& editor, const Request& request) {
    if (request.green >= 0)
        editor.setJadeline(request.green == 1);
    if (request.classic >= 0)
        editor.setClassicMode(request.classic == 1);
    // Keeps the position and scales the natural size: a factor of 1.5 turns a natural width of
    // 1000 into 1500.
    if (request.scale > 0.0f)
        editor.setBounds(editor.getX(), editor.getY(),
                         static_cast<int>(static_cast<float>(editor.naturalWidth) * request.scale),
                         static_cast<int>(static_cast<float>(editor.naturalHeight) * request.scale));
    // The page buttons' LEDs mark the pages shown, as a click would.
    if (request.upper != nullptr) {
        editor.showInUpperArea(*request.upper);
        editor.upperLeftPane.lightOnly(request.upperButton);
    }
    if (request.lower != nullptr) {
        editor.showInLowerArea(*request.lower);
        editor.lowerLeftPane.lightOnly(request.lowerButton);
        // A lower page with a column button also turns off the multi pane's settings LEDs.
        if (request.lowerButton >= 0)
            editor.multiPane.deselectSettingsLEDs();
    }
    if (request.preview) {
        editor.showInLowerArea(previewPane(editor));
        // No column button stands for the preview, so all lower LEDs go off.
        editor.lowerLeftPane.switchLedsOff();
    }
    if (request.widgets)
        WidgetGallery::showIn(editor);
    if (request.views >= 0) {
        // Sized to the first upper-area pane's width and to both left panes' heights plus the gap
        // between the areas. Assigning the unique_ptr destroys any earlier view preview, and
        // resized then gives the new pane its bounds.
        const int width = editor.upperAreaPanes.front()->designWidth;
        const int height =
            editor.upperLeftPane.designHeight + VelmoraASICEditor::kAreaGap + editor.lowerLeftPane.designHeight;
        editor.viewPreview = std::make_unique<ViewPreviewPane>(editor.processor, request.views, width, height);
        editor.addAndMakeVisible(*editor.viewPreview);
        editor.resized();
    }
    PresetSelector& browser = editor.topPane.presetSelector;
    if (request.presetBank >= 0) {
        editor.processor.presetManager.loadFactoryProgram(request.presetBank, request.presetProgram, 0);
        browser.newStateLoaded();
    }
    if (request.openList != 0)
        keepListOpen(request.openList == 1 ? &browser.bankBox : &browser.programBox, kOpenListChecks);
    if (request.sizeItem > 0.0f)
        pickSizeItemWhenPainted(&editor, request.sizeItem, kPaintChecks);
    if (request.press) {
        // Once laid out on screen; the surface lets go of its notes when it
        // goes.
        juce::Component::SafePointer<PlayingSurface> surface(
            &static_cast<DisplayPreviewPane&>(previewPane(editor)).surface);
        // Presses the surface's centre once, as the mouse would; the SafePointer ends the callback
        // if the preview is gone.
        juce::Timer::callAfterDelay(kOnScreenDelayMs, [surface] {
            if (surface != nullptr)
                surface->press(kPressSource, surface->getLocalBounds().getCentre());
        });
    }
}

// Made once, with the design size and bounds of the lower area's first pane, so it fills the same
// spot. It is listed by raw pointer among the lower-area panes and all panes, while
// developerPreview owns it.
EditorPane& previewPane(VelmoraASICEditor& editor) {
    if (editor.developerPreview == nullptr) {
        auto pane = std::make_unique<DisplayPreviewPane>(editor.processor);
        const EditorPane* area = editor.lowerAreaPanes.front();
        pane->designWidth = area->designWidth;
        pane->designHeight = area->designHeight;
        pane->setBounds(area->getBounds());
        editor.lowerAreaPanes.push_back(pane.get());
        editor.allPanes.push_back(pane.get());
        editor.developerPreview = std::move(pane);
    }
    return *editor.developerPreview;
}

void applyFromEnvironment(VelmoraASICEditor& editor, const juce::String& text) {
    Request request;
    juce::String error;
    // On error nothing is applied; the message on stderr names the variable, the text and the bad
    // pair.
    if (parse(editor, text, request, error))
        apply(editor, request);
    else
        std::fprintf(stderr, "Sorvane 1: %s=%s: %s; showing the editor as it opens\n", kEnvironmentVariable,
                     text.toRawUTF8(), error.toRawUTF8());
}

} // namespace EditorViewRequest

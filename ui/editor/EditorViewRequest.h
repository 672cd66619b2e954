// A view of the editor asked for by developer tools: the test host's
// snapshot command sets the environment variable below before it opens the
// editor, and the new editor shows what it asks for, through the same
// operations the user's controls use. Without the variable nothing happens.
//
// The request is a list of key=value pairs separated by ';':
//   skin=classic|green   the skin switch
//   classic=0|1          the classic look
//   scale=S              window size S x the natural size, S from 0.5 to 4
//   upper=PAGE           main, osc1, osc2, filter, global, multi; or
//                        widgets: a test pane of one of each widget over
//                        both page areas (developers only: the window's
//                        own controls never show it)
//   lower=PAGE           waveenv, filterenv, ampenv, lfos, instrument,
//                        calibration, hardware, waveedit, analyzer,
//                        randomizer, dev, preview (displays that no page
//                        shows yet: see DisplayPreviewPane)
//   views=PART           the graphic views of part 0 to 8 on a page of
//                        their own over both page areas
//   preset=B:P           program P of factory bank B (0 to 5 the sound sets,
//                        then the built-in banks) loaded into the single
//                        part, as the top bar's browser loads it
//   open=banks|programs  the top bar browser's bank or program list opened
//                        (once the window is on screen)
//   press=1              with lower=preview: the preview's playing surface
//                        pressed at its centre, as the mouse presses it,
//                        once the window is on screen
//   sizeitem=50|75|100   the Functions menu's size item of that percentage
//                        picked once the window is on screen
// Per-part pages are those of the part shown; a part switch (through the
// "MultiMode" and "SelectedInstrument" parameters) keeps the page kind.
// A request with any error is refused whole, with a message on standard
// error.
//
// Threading: message thread only.
#pragma once

#include <juce_core/juce_core.h>

class EditorPane;
class VelmoraASICEditor;

namespace EditorViewRequest {

inline constexpr const char* kEnvironmentVariable = "SV1_EDITOR_VIEW";

struct Request {
    int green = -1;     // -1 unchanged, 0 classic blue, 1 Jadeline
    int classic = -1;   // -1 unchanged, 0 off, 1 on
    float scale = 0.0f; // 0 unchanged
    EditorPane* upper = nullptr;
    EditorPane* lower = nullptr;
    int upperButton = -1; // the column buttons that stand for upper and lower,
    int lowerButton = -1; // -1 for a page without one
    bool preview = false; // the display preview in the lower area
    bool widgets = false;
    int views = -1;      // -1 none, else the part whose views are shown
    int presetBank = -1; // with presetProgram: a factory program to load
    int presetProgram = -1;
    int openList = 0;      // 1 the browser's bank list, 2 its program list
    bool press = false;    // the preview's playing surface pressed
    float sizeItem = 0.0f; // 0 none, else the size item's factor
};

// Reads text against editor's pages. False with error set for anything it
// does not know; out is then incomplete.
bool parse(VelmoraASICEditor& editor, const juce::String& text, Request& out, juce::String& error);

// Applies a parsed request: skin, classic look, size, then the pages.
void apply(VelmoraASICEditor& editor, const Request& request);

// The editor's display preview, made and added to its lower area's list
// (and to allPanes) the first time it is asked for.
EditorPane& previewPane(VelmoraASICEditor& editor);

// parse, then apply; a refused request is reported on standard error.
void applyFromEnvironment(VelmoraASICEditor& editor, const juce::String& text);

} // namespace EditorViewRequest

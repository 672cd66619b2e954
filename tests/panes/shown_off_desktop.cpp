// The pane tests put nothing on the desktop: what they test is visible but
// in no window, painted into images and called directly, so no display is
// needed.
#include "rig.h"

#include <cstdlib>

namespace sv1test {

namespace {

// With DISPLAY unset the framework connects to display :0 when the desktop
// is first asked about, and so would reach any X server that happens to run
// there; a name that is no display name keeps the tests on their own.
[[maybe_unused]] const bool kNoDisplay = setenv("DISPLAY", "none", 1) == 0;

} // namespace

void show(juce::Component& c) { c.setVisible(true); }

} // namespace sv1test

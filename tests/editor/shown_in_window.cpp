// The editor tests show what they test in a window of its own on the
// virtual X server their process runs under.
#include "rig.h"

namespace sv1test {

void show(juce::Component& c) { showInWindow(c); }

} // namespace sv1test

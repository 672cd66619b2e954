// Precompiled once for all in-process test programs (tests/CMakeLists.txt:
// sv1_test_pch): the plug-in's precompiled framework headers and the test
// framework's, which every test source reads and which cost most of its
// compile time.
#pragma once

#include "plugin/juce_pch.h"

#include <gtest/gtest.h>

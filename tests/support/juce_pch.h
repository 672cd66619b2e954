// Precompiled once for each in-process test program: the plug-in's
// precompiled framework headers and the test framework's, which every test
// source reads and which cost most of its compile time.
#pragma once

#include "plugin/juce_pch.h"

#include <gtest/gtest.h>

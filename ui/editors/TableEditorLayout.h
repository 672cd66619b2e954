// What the global page's table editors share of their layout, in design
// units: the list ends kListRightMargin short of the editor's right edge and
// the menu buttons stand in a column kButtonWidth wide, kButtonsFromRight in
// from it, the Edit button at the top.
//
// Threading: none (constants).
#pragma once

namespace tableeditor {

constexpr int kListRightMargin = 60;
constexpr int kButtonsFromRight = 50; // the buttons' x = width - 50
constexpr int kButtonWidth = 45;
constexpr int kEditButtonY = 20;

// Design units times the layout scale, truncated to whole pixels.
constexpr int scaled(int v, float s) { return static_cast<int>(static_cast<float>(v) * s); }

} // namespace tableeditor

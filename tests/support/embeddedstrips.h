// The knob and wheel filmstrips as the plug-in embeds them, each with the
// layout the artwork generator drew it in and the inset the editor cuts off
// its frames: one list for every test program that reads them.
#pragma once

#include "resources/ArtLayout.h"

#include <BinaryData.h>

namespace sv1test {

struct EmbeddedStrip {
    const char* name;
    const char* data;
    int size;
    sv1art::Strip layout;
    int inset;
};

#define SV1_EMBEDDED_STRIP(label, symbol, layout, inset) \
    EmbeddedStrip { label, BinaryData::symbol, BinaryData::symbol##Size, layout, inset }

inline const EmbeddedStrip kGrayKnobStrip =
    SV1_EMBEDDED_STRIP("gray knob", regular_gray_knob_280degree_incl_shade_png, sv1art::kKnobStrip, sv1art::kKnobInset);
inline const EmbeddedStrip kRedKnobStrip =
    SV1_EMBEDDED_STRIP("red knob", regular_red_knob_280degree_incl_shade_png, sv1art::kKnobStrip, sv1art::kKnobInset);
inline const EmbeddedStrip kBigKnobStrip =
    SV1_EMBEDDED_STRIP("big knob", temp_binary_data_90, sv1art::kBigKnobStrip, sv1art::kBigKnobInset);
inline const EmbeddedStrip kBigKnobClassicStrip =
    SV1_EMBEDDED_STRIP("big knob, classic look", temp_binary_data_89, sv1art::kBigKnobStrip, sv1art::kBigKnobInset);
inline const EmbeddedStrip kWheelStrip = SV1_EMBEDDED_STRIP("wheel", temp_binary_data_121, sv1art::kWheelStrip, 0);

#undef SV1_EMBEDDED_STRIP

inline const EmbeddedStrip kEmbeddedStrips[] = {kGrayKnobStrip, kRedKnobStrip, kBigKnobStrip, kBigKnobClassicStrip,
                                                kWheelStrip};

} // namespace sv1test

#include "artgen.h"

namespace artgen {

juce::Image wheelStrip(const ArtContext&) {
    const auto& s = sv1art::kWheelStrip;
    return drawStrip(s, [&](juce::Graphics& g, int f) {
        g.setColour(juce::Colour(0xff202428));
        g.fillRoundedRectangle(20.0f, 10.0f, float(s.frameWidth) - 40.0f, float(s.frameHeight) - 20.0f, 12.0f);
        g.setColour(juce::Colour(0xff606468));
        const float shift = float(f % 10) * 3.0f;
        for (float y = 20.0f - shift; y < float(s.frameHeight) - 20.0f; y += 30.0f)
            if (y > 14.0f)
                g.fillRect(28.0f, y, float(s.frameWidth) - 56.0f, 6.0f);
    });
}

}  // namespace artgen

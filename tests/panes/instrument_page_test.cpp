// The instrument page: each instrument's page binds its own part's window,
// curve, tuning, voice mode and receive switches (the single part's page
// binds nothing), the velocity-limit menus leave out velocity 0 while the
// key-limit menus offer every key, a choice is one host gesture, and the
// switches and popups set their records.
// Cases that need no window; those that do are in tests/editor/instrument_page_test.cpp.
#include "movementrig.h"
#include "widget_rig.h"

#include "ui/pages/InstrumentPane.h"

using namespace sv1test;

namespace {} // namespace

TEST_F(EditorTest, EachInstrumentPageBindsItsOwnPart) {
    PlayedEditor w;
    for (int part : {3, 8}) {
        InstrumentPane& page = w.e().instrumentPanes[static_cast<std::size_t>(part)];
        struct Case {
            GenComponent* control;
            SV1ParamHandler* handler;
            int record, x, y; // y of the top, or of the bottom edge (220) for the switches
        };
        const Case cases[] = {
            {&page.keyLowButton, &page.keyLowButton, 194, 62, 135},
            {&page.keyHighButton, &page.keyHighButton, 195, 62, 50},
            {&page.veloLowButton, &page.veloLowButton, 196, 189, 135},
            {&page.veloHighButton, &page.veloHighButton, 197, 189, 50},
            {&page.veloCurveButton, &page.veloCurveButton, 198, 274, 135},
            {&page.tuningButton, &page.tuningButton, 199, 401, 135},
            {&page.voicesButton, &page.voicesButton, 208, 401, 50},
            {&page.progChangeSwitch, &page.progChangeSwitch, 200, 1123, 220},
            {&page.pitchBendSwitch, &page.pitchBendSwitch, 201, 528, 220},
            {&page.modWheelSwitch, &page.modWheelSwitch, 202, 613, 220},
            {&page.chanPressSwitch, &page.chanPressSwitch, 203, 698, 220},
            {&page.polyPressSwitch, &page.polyPressSwitch, 204, 783, 220},
            {&page.volumeSwitch, &page.volumeSwitch, 205, 868, 220},
            {&page.panSwitch, &page.panSwitch, 206, 953, 220},
            {&page.sustainSwitch, &page.sustainSwitch, 207, 1038, 220},
        };
        const float s = page.scale;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "part " << part << " record " << c.record);
            ASSERT_TRUE(c.handler->isAttached());
            EXPECT_EQ(c.handler->attachment->parameter.getParameterID(),
                      PluginProcessor::getFullParamName(c.record, part));
            EXPECT_TRUE(isChild(page, *c.control));
            EXPECT_EQ(c.control->getX(), static_cast<int>(static_cast<float>(c.x) * s));
            const int edge = c.y == 220 ? c.control->getBottom() : c.control->getY();
            EXPECT_NEAR(edge, static_cast<int>(static_cast<float>(c.y) * s), 1);
        }
    }
    // The single part's page: unbound controls, no children, no size.
    InstrumentPane single(w.p(), 0);
    EXPECT_EQ(single.getNumChildComponents(), 0);
    EXPECT_FALSE(single.veloLowButton.isAttached());
    EXPECT_EQ(single.designWidth, 0);
}

// The developer page that shows the graphic views of one part until their
// own pages do: asked for by a view request only, over both page areas,
// bound to the asked part and fed on its own timer.
#include "viewrig.h"

#include "ui/editor/EditorViewRequest.h"
#include "ui/editor/ViewPreviewPane.h"

#include <atomic>
#include <thread>

using namespace sv1test;

TEST_F(EditorTest, AViewRequestShowsThePartsViewsOverBothPageAreas) {
    PlayRig rig;
    PluginProcessor& p = rig.p;
    auto editor = openEditor(p);
    EXPECT_EQ(editor->viewPreview, nullptr);
    EditorViewRequest::Request refused;
    juce::String error;
    for (const char* bad : {"views=9", "views=-1", "views=x", "views=12"})
        EXPECT_FALSE(EditorViewRequest::parse(*editor, bad, refused, error)) << bad;

    setValue(p, "FilterFreq_P3", 0.25f);
    EditorViewRequest::Request request;
    ASSERT_TRUE(EditorViewRequest::parse(*editor, "views=3;scale=0.5", request, error)) << error;
    EditorViewRequest::apply(*editor, request);
    ASSERT_NE(editor->viewPreview, nullptr);
    ViewPreviewPane& pane = *editor->viewPreview;
    EXPECT_EQ(pane.getParentComponent(), editor.get());
    EXPECT_EQ(pane.part, 3);
    EXPECT_EQ(pane.filterView.cutoff, 0.25f);
    // Over the upper and the lower area, at the window's scale.
    const juce::Rectangle<int> upper = editor->mainPanes[0].getBounds();
    const juce::Rectangle<int> lower = editor->filterEnvPanes[0].getBounds();
    EXPECT_EQ(pane.getBounds(), upper.getUnion(lower));
    EXPECT_NEAR(pane.filterView.layoutScale, 0.5f, 0.002f);

    // Its timer feeds the views like their pages will: the part's voices.
    rig.multi(3);
    rig.play(512, {on(0, 60)});
    rig.run(0.2);
    ASSERT_EQ(voicesInUse(rig.part(3)), 1);
    // A few of the pane's ticks (a loaded machine can delay them).
    auto marked = [&] {
        int n = 0;
        for (int v = 0; v < WavetableView::kVoices; ++v)
            n += pane.stackView.voicePos[v] >= 0 && pane.stackView.voiceLevel[v] > 0.0f;
        return n;
    };
    runLoopUntil([&] { return marked() > 0 && !pane.filterView.curvePending && pane.waveEnvelope.markCount > 0; });
    // Above every page the part switch put on screen since.
    for (int i = editor->getIndexOfChildComponent(&pane) + 1; i < editor->getNumChildComponents(); ++i)
        EXPECT_TRUE(editor->getChildComponent(i)->isAlwaysOnTop()) << i;
    EXPECT_EQ(marked(), 1);
    EXPECT_FALSE(pane.filterView.curvePending);
    EXPECT_GT(pane.waveEnvelope.markCount, 0);
}

TEST_F(EditorTest, TheViewsReadAProcessorThatPlaysOnAnotherThread) {
    PlayRig rig;
    ViewPreviewPane pane(rig.p, 0, 1290, 695);
    pane.setBounds(0, 0, 1290, 695);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        rig.play(512, {on(0, 48), on(0, 60), on(0, 67)});
        while (!stop)
            rig.play(512);
    });
    for (int tick = 0; tick < 100; ++tick) {
        pane.refresh();
        pane.createComponentSnapshot(pane.getLocalBounds());
    }
    stop = true;
    audio.join();
    pane.refresh();
    int marked = 0;
    for (int v = 0; v < WavetableView::kVoices; ++v)
        marked += pane.stackView.voicePos[v] >= 0 && pane.stackView.voiceLevel[v] == 1.0f;
    EXPECT_EQ(marked, 3);
}

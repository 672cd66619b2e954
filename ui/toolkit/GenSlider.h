// The filmstrip slider: the widget base of every control whose face is one
// frame of a filmstrip image (the knobs, the big wavetable knob, the
// wheels). It wraps one juce::Slider that paints the frame its value
// chooses, and binds that slider to a host parameter: the slider takes the
// parameter's range, follows it, and a drag is one host gesture from press
// to release. A page constructs the concrete controls (SV1Knob.h) and binds
// them with EditorPane::addComponent; it places them with setScaledBounds.
//
// Filmstrips are large (the big knob's decodes to 46 MB, some 160 ms), and a
// paint shows one frame of each: a control decodes only the row of frames
// (band) its frame lies in, through the band index the generator writes
// into the strip (ui/toolkit/StripBands.h), when a paint first needs it.
// Bands are decoded once per process and shared by every control that
// shows them. The frame geometry comes from the PNG header at once; the
// whole strip is decoded only for data without band index, on first use.
//
// Threading: message thread only. A whole strip decodes on the thread that
// first waits for it (a deferred std::shared_future).
#pragma once

#include "ui/toolkit/GenComponent.h"

#include <future>

// A filmstrip of embedded PNG data: its pixel size from the PNG header (0 x 0
// for data that is no PNG) and its image, decoded once per process.
struct Filmstrip {
    int width = 0;
    int height = 0;
    std::shared_future<juce::Image> decoded; // invalid for data that is no PNG
};

// The filmstrip of data; the process keeps it until the framework shuts
// down.
Filmstrip filmstrip(const char* data, int size);

// Row band of the strip of data: bandHeight pixel rows of its full width
// from row band x bandHeight, decoded on first use and kept. A null image
// when the data has no band index of that band height or no such band.
juce::Image filmstripBand(const char* data, int size, int bandHeight, int band);

class GenImageStripSlider : public GenComponent {
public:
    // The slider painting one frame of the strip.
    class Slider : public juce::Slider {
    public:
        // Without its text box until the owner has set it up: each style or
        // colour set on a slider with a text box makes a new box.
        Slider() : juce::Slider(RotaryVerticalDrag, NoTextBox) {}

        void paint(juce::Graphics& g) override;
        // A right press belongs to the context menu: it neither moves the
        // value nor starts a host gesture.
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;

        // The frame the slider's value shows: one pass over the strip across
        // the range, or with turns above 1 that many passes starting at
        // frameOffset and wrapping. -1 while there are no frames.
        int frameIndex() const;

        // The whole strip's pixels, decoded the first time.
        const juce::Image& stripImage();

        juce::Image image; // null until the decoded strip is taken
        int numFrames = 0;
        int frameHeight = 0; // image pixels
        int frameWidth = 0;
        int numColumns = 1;
        int framesPerColumn = 0;
        int insetLeft = 0; // pixels cut from each edge of a frame before drawing
        int insetRight = 0;
        int insetTop = 0;
        int insetBottom = 0;
        int frameOffset = 0; // frame at the start of the range with turns above 1
        float turns = 1.0f;
        bool bipolar = false; // of the bound record; the knob's drawing reads it
        float opacity = 1.0f;

    private:
        friend class GenImageStripSlider;
        std::shared_future<juce::Image> pendingImage;
        const char* stripData = nullptr; // the embedded PNG, for its bands
        int stripSize = 0;
        bool rightPress = false;
    };

    GenImageStripSlider();
    ~GenImageStripSlider() override;

    // The strip: frames stacked frameHeight pixels apart in each of columns
    // columns side by side. The caller repaints.
    void setStrip(const char* data, int size, int frameHeight, int columns);

    // Binds the slider to the record's id + idSuffix; an id the tree lacks
    // leaves the slider unbound (a later call may bind it).
    void attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) override;
    void setBipolar(bool bipolar) override;
    void setValueFromTextFunction(std::function<double(const juce::String&)> function) override;
    void setTextFromValueFunction(std::function<juce::String(double)> function) override;
    // The slider spans the widget's width below a label above (mode 1) and
    // keeps the frame's aspect ratio.
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    Slider slider;
    std::unique_ptr<SliderParamAttachment> sliderAttachment;
    int textBoxWidth = 60;
    int textBoxHeight = 18;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenImageStripSlider)
};

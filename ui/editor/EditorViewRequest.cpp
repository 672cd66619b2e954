#include "ui/editor/EditorViewRequest.h"

#include "ui/editor/VelmoraASICEditor.h"

#include <cstdio>

namespace EditorViewRequest {

namespace {

struct PageName {
    const char* name;
    bool upper;
    EditorPane& (*page)(VelmoraASICEditor&);
};

template <typename Page>
EditorPane& ofPart(VelmoraASICEditor& e, VelmoraASICEditor::PartPages<Page>& pages) {
    return pages[static_cast<std::size_t>(e.currentPart)];
}

const PageName kPages[] = {
    {"main", true, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.mainPanes); }},
    {"osc1", true, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.osc1Panes); }},
    {"osc2", true, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.osc2Panes); }},
    {"filter", true, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.filterPanes); }},
    {"global", true, [](VelmoraASICEditor& e) -> EditorPane& { return e.globalPane; }},
    {"multi", true, [](VelmoraASICEditor& e) -> EditorPane& { return e.multiPane; }},
    {"waveenv", false, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.waveEnvPanes); }},
    {"filterenv", false, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.filterEnvPanes); }},
    {"ampenv", false, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.ampEnvPanes); }},
    {"lfos", false, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.lfosPanes); }},
    {"instrument", false, [](VelmoraASICEditor& e) -> EditorPane& { return ofPart(e, e.instrumentPanes); }},
    {"calibration", false, [](VelmoraASICEditor& e) -> EditorPane& { return e.calibrationPane; }},
    {"hardware", false, [](VelmoraASICEditor& e) -> EditorPane& { return e.hardwarePane; }},
    {"waveedit", false, [](VelmoraASICEditor& e) -> EditorPane& { return e.waveEditPane; }},
    {"analyzer", false, [](VelmoraASICEditor& e) -> EditorPane& { return e.analyzerPane; }},
    {"randomizer", false, [](VelmoraASICEditor& e) -> EditorPane& { return e.randomizerPane; }},
    {"dev", false, [](VelmoraASICEditor& e) -> EditorPane& { return e.devPane; }},
};

EditorPane* findPage(VelmoraASICEditor& editor, const juce::String& name, bool upper) {
    for (const PageName& p : kPages)
        if (p.upper == upper && name == p.name)
            return &p.page(editor);
    return nullptr;
}

bool parseSwitch(const juce::String& value, const char* off, const char* on, int& out) {
    if (value == off)
        out = 0;
    else if (value == on)
        out = 1;
    else
        return false;
    return true;
}

} // namespace

bool parse(VelmoraASICEditor& editor, const juce::String& text, Request& out, juce::String& error) {
    juce::StringArray pairs;
    pairs.addTokens(text, ";", "");
    pairs.removeEmptyStrings();
    for (const juce::String& pair : pairs) {
        const juce::String key = pair.upToFirstOccurrenceOf("=", false, false);
        const juce::String value = pair.fromFirstOccurrenceOf("=", false, false);
        bool ok = pair.containsChar('=');
        if (!ok) {
        } else if (key == "skin") {
            ok = parseSwitch(value, "classic", "green", out.green);
        } else if (key == "classic") {
            ok = parseSwitch(value, "0", "1", out.classic);
        } else if (key == "scale") {
            const double s = value.getDoubleValue();
            ok = value.containsOnly("0123456789.") && s >= 0.5 && s <= 4.0;
            out.scale = static_cast<float>(s);
        } else if (key == "upper" || key == "lower") {
            EditorPane* page = findPage(editor, value, key == "upper");
            ok = page != nullptr;
            (key == "upper" ? out.upper : out.lower) = page;
        } else {
            ok = false;
        }
        if (!ok) {
            error = "cannot show '" + pair + "'";
            return false;
        }
    }
    return true;
}

void apply(VelmoraASICEditor& editor, const Request& request) {
    if (request.green >= 0)
        editor.setJadeline(request.green == 1);
    if (request.classic >= 0)
        editor.setClassicMode(request.classic == 1);
    if (request.scale > 0.0f)
        editor.setBounds(editor.getX(), editor.getY(),
                         static_cast<int>(static_cast<float>(editor.naturalWidth) * request.scale),
                         static_cast<int>(static_cast<float>(editor.naturalHeight) * request.scale));
    if (request.upper != nullptr)
        editor.showInUpperArea(*request.upper);
    if (request.lower != nullptr)
        editor.showInLowerArea(*request.lower);
}

void applyFromEnvironment(VelmoraASICEditor& editor, const juce::String& text) {
    Request request;
    juce::String error;
    if (parse(editor, text, request, error))
        apply(editor, request);
    else
        std::fprintf(stderr, "Sorvane 1: %s=%s: %s; showing the editor as it opens\n", kEnvironmentVariable,
                     text.toRawUTF8(), error.toRawUTF8());
}

} // namespace EditorViewRequest

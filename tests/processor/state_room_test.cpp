// What a restore keeps of a state beside the processor's own content, so
// that whatever it takes it saves in a form it takes again: restore, save,
// restore of the worst states the gate lets through, and the counting that
// keeps a save inside the gate's bounds.
#include "fixture.h"

#include "plugin/CheckedText.h"
#include "plugin/StateBlob.h"
#include "plugin/StateRoom.h"
#include "tests/support/stateblob.h"

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace sv1test;

namespace {

using OpenEditor = std::unique_ptr<juce::AudioProcessorEditor, DetachEditor>;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string documentOf(const juce::MemoryBlock& block) {
    return block.getSize() > 9 ? std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9)
                               : std::string();
}

const char* verdictName(sv1text::Verdict v) {
    switch (v) {
    case sv1text::Verdict::ok: return "ok";
    case sv1text::Verdict::empty: return "empty";
    case sv1text::Verdict::tooLarge: return "tooLarge";
    case sv1text::Verdict::notUtf8: return "notUtf8";
    case sv1text::Verdict::tooDeep: return "tooDeep";
    case sv1text::Verdict::declaration: return "declaration";
    case sv1text::Verdict::malformed: return "malformed";
    case sv1text::Verdict::tooManyElements: return "tooManyElements";
    case sv1text::Verdict::tooManyAttributes: return "tooManyAttributes";
    case sv1text::Verdict::tooManyNames: return "tooManyNames";
    }
    return "?";
}

const char* gateVerdict(const std::string& document) {
    return verdictName(sv1text::check(document.data(), document.size(), sv1state::kTextLimits));
}

// What the gate counts in a document: elements, the most attributes of one,
// distinct names, the deepest nesting, bytes.
struct Counts {
    int elements = 0;
    int mostAttributes = 0;
    int names = 0;
    int depth = 0;
    std::size_t bytes = 0;
};

void count(const juce::XmlElement& e, int depth, Counts& c, std::set<juce::String>& names) {
    ++c.elements;
    c.depth = std::max(c.depth, depth);
    c.mostAttributes = std::max(c.mostAttributes, e.getNumAttributes());
    names.insert(e.getTagName());
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.insert(e.getAttributeName(i));
    for (const juce::XmlElement* child : e.getChildIterator())
        if (!child->isTextElement())
            count(*child, depth + 1, c, names);
}

Counts countsOf(const std::string& document) {
    Counts c;
    c.bytes = document.size();
    const auto xml = juce::parseXML(juce::String::fromUTF8(document.data(), static_cast<int>(document.size())));
    if (xml == nullptr)
        return c;
    std::set<juce::String> names;
    count(*xml, 1, c, names);
    c.names = static_cast<int>(names.size());
    return c;
}

int parameterCount(PluginProcessor& p) {
    int n = 0;
    for (juce::AudioProcessorParameter* ap : p.getParameters())
        n += dynamic_cast<juce::RangedAudioParameter*>(ap) != nullptr ? 1 : 0;
    return n;
}

// The state a host saves on a thread of its own (with an editor open, the
// editor's element then holds every attribute the processor keeps for it).
juce::MemoryBlock savedOnAHostThread(PluginProcessor& p) {
    juce::MemoryBlock block;
    std::thread([&] { p.getStateInformation(block); }).join();
    return block;
}

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sorvane1><state>";
constexpr const char* kTail = "</state></Sorvane1>";
// A real parameter's element, which every shape holds first.
constexpr const char* kFilter = "<PARAM id=\"FilterFreq\" value=\"0.3\"/>";

// Elements nested n deep, each of one attribute.
std::string nestedElements(int n) { return repeat("<n a=\"1\">", n) + repeat("</n>", n); }

} // namespace

// The framework's writer is what a save's bytes are counted by: the count
// of a value's bytes is what it writes, and the count of a stored element is
// what it writes of the element's value tree (or more: text between
// elements and a second attribute of one name are counted though the value
// tree leaves them out).
TEST(StateRoom, BytesAreCountedAsTheWriterWritesThem) {
    const std::vector<juce::String> values = {
        "",
        "plain ASCII, digits 0123456789 and .,;:-()_+=?!$#@[]/|*%~{}'\\",
        "&",
        "\"",
        "<>",
        "tab\tline\nreturn\r",
        juce::String::charToString(1) + juce::String::charToString(31) + juce::String::charToString(127),
        "^`",
        juce::String::fromUTF8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"),
    };
    const auto oneLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    for (const juce::String& value : values) {
        SCOPED_TRACE(value.toStdString());
        juce::XmlElement e("a");
        e.setAttribute("v", value);
        const std::size_t written = static_cast<std::size_t>(e.toString(oneLine).getNumBytesAsUTF8());
        EXPECT_EQ(sv1state::writtenBytes(value), written - std::strlen("<a v=\"\"/>"));
        EXPECT_EQ(sv1state::costOf("v", value).bytes, written - std::strlen("<a/>"));
    }

    struct Case {
        const char* what;
        std::string text;
        bool exact;
    };
    const std::vector<Case> cases = {
        {"nested elements and escaped values",
         "<state x='a \"quoted\" &amp; &lt;escaped&gt; text'><PARAM id=\"FilterFreq\" value=\"0.25\"><inner "
         "k=\"&#233;\"/></PARAM><empty/></state>",
         true},
        {"text between elements", "<state><c a=\"1\">some text<d/></c>more</state>", false},
        {"an attribute written twice", "<state><c a=\"1\" a=\"22\"/></state>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto xml = juce::parseXML(c.text);
        ASSERT_NE(xml, nullptr);
        const sv1state::Cost cost = sv1state::costOf(*xml);
        const juce::String saved = juce::ValueTree::fromXml(*xml).createXml()->toString(oneLine);
        if (c.exact)
            EXPECT_EQ(cost.bytes, saved.getNumBytesAsUTF8());
        else
            EXPECT_GT(cost.bytes, saved.getNumBytesAsUTF8());
        const Counts counts = countsOf(saved.toStdString());
        EXPECT_EQ(cost.elements, counts.elements);
        EXPECT_EQ(static_cast<int>(cost.names.size()), counts.names);
    }
}

// A room takes a piece only whole, and only while it fits; a name met
// again costs nothing.
TEST(StateRoom, ARoomTakesWhatFitsWhole) {
    sv1state::Room room(2, 3, 100);
    EXPECT_TRUE(room.take({1, {"a", "b"}, 40}));
    EXPECT_FALSE(room.take({2, {}, 0}));         // one element left
    EXPECT_FALSE(room.take({0, {"c", "d"}, 0})); // one name left
    EXPECT_FALSE(room.take({0, {}, 61}));        // 60 bytes left
    EXPECT_TRUE(room.take({1, {"a", "b", "c"}, 60}));
    EXPECT_TRUE(room.take({0, {"c"}, 0}));
    EXPECT_FALSE(room.take({0, {"d"}, 0}));
}

// The processor's own content, as large as it can be made (every value
// written long, a multi's eighteen names each as long as a name may be and
// of the characters the writer makes most of, the editor open), stays in
// its share of the room.
TEST_F(ProcessorTest, TheProcessorsOwnContentStaysInItsShare) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    for (juce::AudioProcessorParameter* ap : p.getParameters())
        ap->setValueNotifyingHost(0.1234567f);
    p.presetManager.isMulti = true;
    const juce::String longest = juce::String::repeatedString("\"", sv1state::kMaxNameBytes);
    for (int part = 0; part < PluginProcessor::kNumParts; ++part) {
        p.presetManager.bankNames[part] = longest;
        p.presetManager.programNames[part] = longest;
    }
    OpenEditor editor(p.createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    const std::string saved = documentOf(savedOnAHostThread(p));
    ASSERT_NE(saved.find(sv1state::kEditorTag), std::string::npos);
    const Counts c = countsOf(saved);
    EXPECT_EQ(c.elements, parameterCount(p) + sv1state::kOwnElementsBesideParameters);
    EXPECT_LE(c.names, sv1state::kOwnNames);
    EXPECT_LE(c.bytes, sv1state::kOwnBytes);
    // What the names alone take, escaped.
    EXPECT_GT(c.bytes, 2u * PluginProcessor::kNumParts * 6u * static_cast<std::size_t>(sv1state::kMaxNameBytes));
}

namespace {

// The worst states of each shape that the gate lets through: restored,
// saved, and the save restored again.
struct Shape {
    const char* what;
    std::string text;
    bool editorOpen;                                             // saved with an editor open, on a host's thread
    std::function<void(const Counts&, const std::string&)> kept; // what the first save keeps
};

std::vector<Shape> worstShapes(int parameters) {
    const sv1text::Limits& limits = sv1state::kTextLimits;
    const int ownElements = parameters + sv1state::kOwnElementsBesideParameters;
    const int treeElements = limits.maxElements - ownElements;
    std::vector<Shape> shapes;

    // Children naming no parameter, to the element bound.
    shapes.push_back({"parameters of no such name",
                      kHead + std::string(kFilter) +
                          repeat("<PARAM id=\"NoSuchParameter\" value=\"1\"/>", limits.maxElements - 3) + kTail,
                      false, [=](const Counts& c, const std::string&) {
                          // The tree's share, every element of it: one
                          // element fewer than the bound (no editor open).
                          EXPECT_EQ(c.elements, ownElements - 1 + treeElements);
                      }});

    // Elements that are no parameter's, each holding more, to the bound.
    shapes.push_back(
        {"other children with children",
         kHead + std::string(kFilter) + repeat("<group><item k=\"v\"/></group>", (limits.maxElements - 3) / 2) + kTail,
         false, [=](const Counts& c, const std::string&) {
             // Whole children only: an even count.
             EXPECT_EQ(c.elements, ownElements - 1 + treeElements / 2 * 2);
         }});

    // The editor's element with every attribute an element may have, none
    // of them the editor's own.
    std::string editor = "<Editor";
    for (int i = 0; i < limits.maxAttributes; ++i)
        editor += " e" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    editor += "/>";
    shapes.push_back({"the editor's element", kHead + std::string(kFilter) + "</state>" + editor + "</Sorvane1>", true,
                      [=](const Counts& c, const std::string& saved) {
                          EXPECT_EQ(c.mostAttributes, limits.maxAttributes);
                          EXPECT_NE(saved.find(" e0=\"0\""), std::string::npos);
                          EXPECT_NE(saved.find(" Width=\""), std::string::npos);
                      }});

    // Distinct names, to the name bound, in the tree's attributes and
    // children: the tree's share keeps its first names.
    std::string names = kHead;
    names.insert(names.size() - 1, " t0=\"\" t1=\"\"");
    names += kFilter;
    int children = 0;
    for (int n = 7; n + 2 <= limits.maxNames; n += 2, ++children)
        names += "<c" + std::to_string(children) + " a" + std::to_string(children) + "=\"\"/>";
    names += kTail;
    const int keptChildren = (limits.maxNames - sv1state::kOwnNames - sv1state::kEditorNames - 2) / 2;
    shapes.push_back({"distinct names", names, false, [=](const Counts&, const std::string& saved) {
                          EXPECT_NE(saved.find("<state t0=\"\" t1=\"\">"), std::string::npos);
                          const std::string last = std::to_string(keptChildren - 1);
                          EXPECT_NE(saved.find("<c" + last + " a" + last + "=\"\"/>"), std::string::npos);
                          EXPECT_EQ(saved.find("<c" + std::to_string(keptChildren) + " "), std::string::npos);
                      }});

    // A child nested as deep as the bound allows (the root and the tree
    // are two levels).
    shapes.push_back({"nesting", kHead + std::string(kFilter) + nestedElements(limits.maxDepth - 2) + kTail, false,
                      [](const Counts& c, const std::string&) { EXPECT_EQ(c.depth, sv1state::kTextLimits.maxDepth); }});

    // Values the writer makes six times as long (each character escaped),
    // in the tree, in a parameter's element and as names.
    const std::string quotes(3u << 20, '"');
    const std::string longName(sv1state::kMaxNameBytes + 1, 'n');
    shapes.push_back({"values that grow when written",
                      "<Sorvane1><state q='" + quotes + "' r='\"'><PARAM id=\"FilterFreq\" value=\"0.3\" q='" + quotes +
                          "'/><x q='" + quotes + "'/></state><LastLoadedProgram Bank='" + quotes + "' Program=\"" +
                          longName + "\"/></Sorvane1>",
                      false, [](const Counts& c, const std::string& saved) {
                          EXPECT_NE(saved.find("<state r=\"&quot;\">"), std::string::npos);
                          EXPECT_NE(saved.find("<LastLoadedProgram Bank=\"\" Program=\"\""), std::string::npos);
                          EXPECT_LT(c.bytes, 1u << 20);
                      }});

    return shapes;
}

} // namespace

// Whatever the processor takes, it saves in a form it takes again: every
// worst shape is taken, its save passes the gate, a new instance takes the
// save, and saves it again byte for byte. What it keeps beside its own
// content is as much as fits; a real parameter's value is never lost.
TEST_F(ProcessorTest, WhatARestoreTakesItSavesInAFormItTakesAgain) {
    const auto reference = std::make_unique<PluginProcessor>();
    const float start = param(*reference, "FilterFreq").getValue();
    const juce::MemoryBlock filterOnly = sv1test::blobOfText(kHead + std::string(kFilter) + kTail);
    ASSERT_TRUE(reference->restoreStateChecked(filterOnly.getData(), static_cast<int>(filterOnly.getSize())));
    const float filter = param(*reference, "FilterFreq").getValue();
    ASSERT_NE(filter, start);

    for (const Shape& shape : worstShapes(parameterCount(*reference))) {
        SCOPED_TRACE(shape.what);
        ASSERT_STREQ(gateVerdict(shape.text), "ok");
        const juce::MemoryBlock given = sv1test::blobOfText(shape.text);
        const auto first = std::make_unique<PluginProcessor>();
        ASSERT_TRUE(first->restoreStateChecked(given.getData(), static_cast<int>(given.getSize())));
        OpenEditor editor(shape.editorOpen ? first->createEditorIfNeeded() : nullptr);
        const juce::MemoryBlock saved = shape.editorOpen ? savedOnAHostThread(*first) : stateOf(*first);
        const std::string document = documentOf(saved);
        EXPECT_STREQ(gateVerdict(document), "ok");
        const Counts c = countsOf(document);
        shape.kept(c, document);

        const auto second = std::make_unique<PluginProcessor>();
        ASSERT_TRUE(second->restoreStateChecked(saved.getData(), static_cast<int>(saved.getSize())));
        EXPECT_EQ(param(*second, "FilterFreq").getValue(), filter);
        if (!shape.editorOpen) {
            EXPECT_TRUE(stateOf(*second) == saved);
        }
    }
}

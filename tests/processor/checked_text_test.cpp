// The checked-text gate every reader of outside XML passes, and the readers
// behind it: the stored state, the controller-map file and the settings
// file.
#include "allocation_counter.h"
#include "fixture.h"

#include "plugin/CheckedText.h"
#include "plugin/ControllerMapFile.h"
#include "plugin/Settings.h"
#include "plugin/StateBlob.h"
#include "synth/DSPParams.h"
#include "tests/support/stateblob.h"

#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

using namespace sv1test;
using sv1text::Verdict;

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string nested(int depth) { return repeat("<a>", depth) + repeat("</a>", depth); }

// Bounds none of the cases below come near but those they test.
constexpr sv1text::Limits kRoomy{4 << 20, sv1text::kMaxDepth, 1 << 20, 1 << 20, 1 << 20};

const char* name(Verdict v) {
    switch (v) {
    case Verdict::ok: return "ok";
    case Verdict::empty: return "empty";
    case Verdict::tooLarge: return "tooLarge";
    case Verdict::notUtf8: return "notUtf8";
    case Verdict::tooDeep: return "tooDeep";
    case Verdict::declaration: return "declaration";
    case Verdict::malformed: return "malformed";
    case Verdict::tooManyElements: return "tooManyElements";
    case Verdict::tooManyAttributes: return "tooManyAttributes";
    case Verdict::tooManyNames: return "tooManyNames";
    }
    return "?";
}

} // namespace

TEST(CheckedText, VerdictsOfTheGate) {
    struct Case {
        const char* what;
        std::string text;
        Verdict verdict;
    };
    const std::string ff(1000, '\xFF');
    const std::vector<Case> cases = {
        {"empty element", "<a/>", Verdict::ok},
        {"header, byte order mark, comments, sections, entities",
         "\xEF\xBB\xBF <?xml version=\"1.0\"?><!-- <b> --><a x=\"&amp;&LT;&#233;&#x1F600;'>\" y='\"'>t &gt; "
         "<![CDATA[<b><b>]]><?pi <b>?></a>",
         Verdict::ok},
        {"two- to four-byte characters", "<a v=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"/>",
         Verdict::ok},
        {"a zero byte ends the text", std::string("<a/>\0\xFF<", 7), Verdict::ok},
        {"nested to the bound", nested(sv1text::kMaxDepth), Verdict::ok},
        {"a thousand siblings with start and end tags",
         "<r><s>" + repeat("<PARAM id=\"x\" value=\"1\"></PARAM>", 1000) + "</s></r>", Verdict::ok},
        {"nothing", "", Verdict::empty},
        {"a zero byte first", std::string("\0<a/>", 5), Verdict::empty},
        {"nested past the bound", nested(sv1text::kMaxDepth + 1), Verdict::tooDeep},
        {"deeply nested", nested(200000), Verdict::tooDeep},
        {"bytes FF in a closing tag", "<?xml version=\"1.0\"?> <S><state></s" + ff + ">", Verdict::notUtf8},
        {"a value that is not UTF-8", "<P id=\"F\" value=\"O\x84\xA6\xBB\x9D\"/>", Verdict::notUtf8},
        {"a sequence cut off at the end", "<a/>\xE2\x82", Verdict::notUtf8},
        {"a sequence cut off before markup", "<a v=\"\xF0\x9F\"/>", Verdict::notUtf8},
        {"an over-long form", "<a v=\"\xC0\xBC\"/>", Verdict::notUtf8},
        {"an over-long three-byte form", "<a v=\"\xE0\x80\xBC\"/>", Verdict::notUtf8},
        {"a surrogate", "<a v=\"\xED\xA0\x80\"/>", Verdict::notUtf8},
        {"past U+10FFFF", "<a v=\"\xF4\x90\x80\x80\"/>", Verdict::notUtf8},
        {"a lone continuation byte", "<a v=\"\x80\"/>", Verdict::notUtf8},
        {"a document type", "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"&a;&a;\">]><s>&a;</s>",
         Verdict::declaration},
        {"an external entity", "<!DOCTYPE PROPERTIES [<!ENTITY z SYSTEM \"/dev/zero\">]><PROPERTIES>&z;</PROPERTIES>",
         Verdict::declaration},
        {"a declaration inside", "<a><!ENTITY b \"c\"></a>", Verdict::declaration},
        {"no markup", "just some text", Verdict::malformed},
        {"text before the root", "x<a/>", Verdict::malformed},
        {"an element left open", "<a><b></b>", Verdict::malformed},
        {"an end tag without its start", "<a/></a>", Verdict::malformed},
        {"a tag that never ends", "<a b=\"c\"", Verdict::malformed},
        {"a quote that never ends", "<a b=\"c/></a>", Verdict::malformed},
        {"a raw < in a value", "<a b=\"<c>\"/>", Verdict::malformed},
        {"a comment that never ends", "<a><!-- </a>", Verdict::malformed},
        {"an instruction before text inside an element", "<a><?pi?> <!-- c --><?pj?>t</a>", Verdict::malformed},
        {"an instruction between texts", "<a>t<?pi?>u</a>", Verdict::malformed},
        {"an instruction before blanks and an element", "<a>t<?pi?> \n<!-- c --><b/></a>", Verdict::ok},
        {"an entity of no declaration", "<a>&b;</a>", Verdict::malformed},
        // The parser would look for the ";" past the value's end quote,
        // reading the comment's nesting as elements.
        {"an entity hiding markup from its value", "<r b=\"&x\"><!-- ;\" >" + nested(100) + " --></r>",
         Verdict::malformed},
        {"an entity without its ;", "<a>&amp</a>", Verdict::malformed},
        {"a reference to character zero", "<a>&#0;</a>", Verdict::malformed},
        {"a reference to a surrogate", "<a>&#xD800;</a>", Verdict::malformed},
        {"a reference past U+10FFFF", "<a>&#x110000;</a>", Verdict::malformed},
        {"a reference with no digits", "<a>&#x;</a>", Verdict::malformed},
        {"a reference with too many digits", "<a>&#0000000000065;</a>", Verdict::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(name(sv1text::check(c.text.data(), c.text.size(), kRoomy)), name(c.verdict));
        Verdict v = Verdict::ok;
        const auto xml = sv1text::parseXml(c.text.data(), c.text.size(), kRoomy, &v);
        EXPECT_EQ(xml != nullptr, c.verdict == Verdict::ok);
        EXPECT_STREQ(name(v), name(c.verdict));
    }
    // The byte bound counts the text up to its end or zero byte.
    EXPECT_EQ(sv1text::check("<a></a>", 7, {6, 4, 1, 0, 1}), Verdict::tooLarge);
    EXPECT_EQ(sv1text::check("<a></a>\0xxxx", 12, {7, 4, 1, 0, 1}), Verdict::ok);
}

TEST(CheckedText, WhatPassesParsesToWhatItSays) {
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<r v=\"&amp;&#233;\xE2\x82\xAC\">"
                             "<c>one</c><c></c><c/></r>";
    const auto xml = sv1text::parseXml(text.data(), text.size(), kRoomy);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "r");
    EXPECT_EQ(xml->getStringAttribute("v"), juce::String::fromUTF8("&\xC3\xA9\xE2\x82\xAC"));
    EXPECT_EQ(xml->getNumChildElements(), 3);
    EXPECT_EQ(xml->getChildElement(0)->getAllSubText(), "one");
}

// The framework's reader builds a value in one pass: for a value of many
// entity references, or of text between them, it allocates in proportion to
// the value, where each reference once measured and copied all of the value
// read so far (4 MB of "&amp;" in one value took 8 s, 16 MB some 270 s).
// Text between elements was read so already. What the value holds is the
// same.
TEST(CheckedText, ValuesOfManyEntitiesAreReadInOnePass) {
    struct Unit {
        std::string written;
        juce::String read;
    };
    const std::vector<Unit> units = {
        {"&amp;", "&"},
        {"x&#233;", juce::String::fromUTF8("x\xC3\xA9")},
        {"&#x1F600;yz", juce::String::fromUTF8("\xF0\x9F\x98\x80yz")},
        {"&LT;&quot;", "<\""},
    };
    constexpr int kUnits = 20000;
    for (const Unit& unit : units)
        for (const bool inValue : {true, false}) {
            SCOPED_TRACE(unit.written + (inValue ? " in a value" : " in text"));
            const std::string many = repeat(unit.written, kUnits);
            const std::string text = inValue ? "<r v=\"" + many + "\"/>" : "<r>" + many + "</r>";
            std::unique_ptr<juce::XmlElement> xml;
            long long bytes = 0;
            {
                sv1test::ThreadAllocationCounter counter;
                xml = sv1text::parseXml(text.data(), text.size(), kRoomy);
                bytes = counter.bytes();
            }
            ASSERT_NE(xml, nullptr);
            EXPECT_EQ(inValue ? xml->getStringAttribute("v") : xml->getAllSubText(),
                      juce::String::repeatedString(unit.read, kUnits));
            if (!sv1test::kCountsAllocations) {
                sv1test::skipUncountedAllocations();
                continue;
            }
            EXPECT_LT(bytes, 32 * static_cast<long long>(text.size()));
        }
}

// Elements (a character-data section among them), attributes of one
// element and distinct names are counted as the parser would make them,
// each against its own bound.
TEST(CheckedText, ElementsAttributesAndNamesAreBounded) {
    struct Case {
        const char* what;
        std::string text;
        Verdict verdict;
    };
    // At most 4 elements, 3 attributes to an element, 5 distinct names.
    constexpr sv1text::Limits kSmall{1 << 20, sv1text::kMaxDepth, 4, 3, 5};
    const std::vector<Case> cases = {
        {"four elements, a section among them", "<r><a/><b></b><![CDATA[<c/>]]></r>", Verdict::ok},
        {"five elements", "<r><a/><a/><a/><a/></r>", Verdict::tooManyElements},
        {"a section as the fifth element", "<r><a/><a/><a/><![CDATA[]]></r>", Verdict::tooManyElements},
        {"end tags, text, comments and entities are no elements", "<r>t<a>u &lt;a/&gt;</a><!-- <b/><b/><b/> --></r>",
         Verdict::ok},
        {"three attributes", "<r a=\"1\" b='2' c = \"&amp;\"/>", Verdict::ok},
        {"four attributes", "<r a=\"1\" b=\"2\" c=\"3\" d=\"4\"/>", Verdict::tooManyAttributes},
        {"an attribute written four times", "<r a=\"\" a=\"\" a=\"\" a=\"\"/>", Verdict::tooManyAttributes},
        {"the attribute bound is per element", "<r a=\"\" b=\"\" c=\"\"><s a=\"\" b=\"\" c=\"\"/></r>", Verdict::ok},
        {"six names", "<r a=\"\" b=\"\" c=\"\"><s d=\"\"/></r>", Verdict::tooManyNames},
        {"names of elements and attributes are one set", "<r r=\"\"><a a=\"\"><r a=\"\"/></a></r>", Verdict::ok},
        {"names compare byte for byte", "<r a=\"\" A=\"\"><s \xC3\xA1=\"\"/><t/></r>", Verdict::tooManyNames},
        {"a multi-byte name is one name", "<r \xC3\xA1\xC3\xA9=\"\" \xC3\xA1=\"\"/>", Verdict::ok},
        {"words in values and end tags are no names", "<r a=\"b c d e f\"><s>g h i j</s ></r >", Verdict::ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(name(sv1text::check(c.text.data(), c.text.size(), kSmall)), name(c.verdict));
        if (c.verdict != Verdict::ok) {
            EXPECT_EQ(sv1text::parseXml(c.text.data(), c.text.size(), kSmall), nullptr);
        }
    }
}

namespace {

// Texts at and one past each bound of a reader: that many elements,
// attributes in one element, and distinct names.
struct Edge {
    const char* what;
    std::string atBound, pastBound;
    Verdict verdict;
};

std::vector<Edge> edgesOf(const sv1text::Limits& limits) {
    const auto elements = [](int n) { return "<r>" + repeat("<a/>", n - 1) + "</r>"; };
    const auto attributes = [](int n) {
        std::string s = "<r>";
        for (int i = 0; i < n; ++i)
            s += " a" + std::to_string(i % 2) + "=\"\"";
        return "<r" + s.substr(3) + "/>";
    };
    // Names in elements of at most two attributes: every bound allows that.
    const auto names = [](int n) {
        std::string s = "<r>";
        for (int i = 1; i + 1 < n; i += 2)
            s += "<r n" + std::to_string(i) + "=\"\" n" + std::to_string(i + 1) + "=\"\"/>";
        if (n % 2 == 0)
            s += "<n" + std::to_string(n - 1) + "/>";
        return s + "</r>";
    };
    return {
        {"elements", elements(limits.maxElements), elements(limits.maxElements + 1), Verdict::tooManyElements},
        {"attributes", attributes(limits.maxAttributes), attributes(limits.maxAttributes + 1),
         Verdict::tooManyAttributes},
        {"names", names(limits.maxNames), names(limits.maxNames + 1), Verdict::tooManyNames},
    };
}

} // namespace

// Each reader's own bounds, to the element, attribute and name.
TEST(CheckedText, EachReaderTakesTextToItsBoundsAndNoFurther) {
    const std::pair<const char*, sv1text::Limits> readers[] = {
        {"stored state", sv1state::kTextLimits},
        {"controller map", ccmapfile::kTextLimits},
        {"settings", sv1settings::kTextLimits},
    };
    for (const auto& [reader, limits] : readers)
        for (const Edge& e : edgesOf(limits)) {
            SCOPED_TRACE(std::string(reader) + ", " + e.what);
            EXPECT_STREQ(name(sv1text::check(e.atBound.data(), e.atBound.size(), limits)), "ok");
            EXPECT_STREQ(name(sv1text::check(e.pastBound.data(), e.pastBound.size(), limits)), name(e.verdict));
        }
}

namespace {

// Texts that the framework's parser and a state restore take seconds to
// minutes over, each under the stored state's byte bound: one element of
// 200,000 attributes (2 MB), 16 MB of empty elements, 200,000 distinct
// names in elements of 250 attributes.
std::vector<std::pair<std::string, Verdict>> hostileStates() {
    std::string attributes = "<Sorvane1><PARAMS";
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    attributes += "/></Sorvane1>";
    std::string elements = "<Sorvane1>";
    while (elements.size() + 16 < sv1state::kMaxDocumentBytes)
        elements += "<a/>";
    elements += "</Sorvane1>";
    std::string names = "<Sorvane1><PARAMS>";
    for (int e = 0; e < 800; ++e) {
        names += "<PARAM";
        for (int a = 0; a < 250; ++a)
            names += " n" + std::to_string(e * 250 + a) + "=\"\"";
        names += "/>";
    }
    names += "</PARAMS></Sorvane1>";
    return {
        {attributes, Verdict::tooManyAttributes}, {elements, Verdict::tooManyElements}, {names, Verdict::tooManyNames}};
}

} // namespace

// Such a state, from a host or as a preset the browser looks into, is
// refused whole: the instance stays byte for byte as it was.
TEST_F(ProcessorTest, StatesOfTooManyElementsAttributesOrNamesChangeNothing) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    const juce::MemoryBlock before = stateOf(p);
    for (const auto& [text, verdict] : hostileStates()) {
        SCOPED_TRACE(name(verdict));
        EXPECT_STREQ(name(sv1text::check(text.data(), text.size(), sv1state::kTextLimits)), name(verdict));
        const juce::MemoryBlock blob = sv1test::blobOfText(text);
        p.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_TRUE(stateOf(p) == before);
    }

    // A multi preset but for one element of too many attributes: the
    // browser's look into it finds no stored state.
    const juce::File bank = home().getChildFile(".config/Velmora/Sorvane 1/Presets/Odd");
    ASSERT_TRUE(bank.createDirectory().wasOk());
    std::string multi = "<Sorvane1><PARAMS><PARAM id=\"MultiMode\" value=\"1\"/></PARAMS><Info";
    for (int i = 0; i < 300; ++i)
        multi += " a" + std::to_string(i) + "=\"\"";
    multi += "/></Sorvane1>";
    for (const auto& [text, multiMode] :
         {std::pair<std::string, bool>{multi, false},
          {"<Sorvane1><PARAMS><PARAM id=\"MultiMode\" value=\"1\"/></PARAMS></Sorvane1>", true}}) {
        const juce::MemoryBlock blob = sv1test::blobOfText(text);
        const juce::File file = bank.getChildFile("M.sv1");
        ASSERT_TRUE(file.replaceWithData(blob.getData(), blob.getSize()));
        p.presetManager.isMultiCache.clear();
        EXPECT_EQ(p.presetManager.isUserProgramMulti("Odd", "M"), multiMode);
    }
}

// What our own writers make passes with half of every bound: a full state
// (every user table, the editor's element), a settings file with all its
// keys and a full controller map, and a full controller-map file.
TEST_F(ProcessorTest, OurOwnFilesPassTheGateWithRoomToSpare) {
    const auto halved = [](sv1text::Limits l) {
        return sv1text::Limits{l.maxBytes / 2, l.maxDepth, l.maxElements / 2, l.maxAttributes / 2, l.maxNames / 2};
    };
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    // The editor's element, as an open editor writes it.
    std::unique_ptr<juce::XmlElement> root = sv1state::parse(stateOf(p).getData(), stateOf(p).getSize());
    ASSERT_NE(root, nullptr);
    juce::XmlElement* editor = root->createNewChildElement(sv1state::kEditorTag);
    for (const char* attribute : {"X", "Y", "Width", "Height", "Jadeline"})
        editor->setAttribute(attribute, 1);
    juce::MemoryBlock state;
    sv1state::write(*root, state);
    const std::string stateText(static_cast<const char*>(state.getData()) + 8, state.getSize() - 9);
    EXPECT_STREQ(name(sv1text::check(stateText.data(), stateText.size(), halved(sv1state::kTextLimits))), "ok");

    std::vector<ccmapfile::Mapping> map;
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            map.push_back({c, s, PluginProcessor::getFullParamName(DSPParams::kFirstInstrument - 1, 8)});
    const std::string mapText = ccmapfile::document(map)->toString().toStdString();
    EXPECT_STREQ(name(sv1text::check(mapText.data(), mapText.size(), halved(ccmapfile::kTextLimits))), "ok");

    sv1settings::SettingsFile* settings = p.settings.getUserSettings();
    for (const char* key : {sv1settings::kMidiOutput, sv1settings::kMidiInput, sv1settings::kBackgroundAudio,
                            sv1settings::kLayoutScale, sv1settings::kClassicMode, sv1settings::kJadeline})
        settings->setValue(key, "some value of the setting");
    for (const ccmapfile::Mapping& m : map)
        settings->setValue(sv1settings::ccMapKey(m.controller, m.slot), m.parameterId);
    ASSERT_TRUE(settings->save());
    juce::MemoryBlock settingsBytes;
    ASSERT_TRUE(settings->getFile().loadFileAsData(settingsBytes));
    EXPECT_STREQ(name(sv1text::check(static_cast<const char*>(settingsBytes.getData()), settingsBytes.getSize(),
                                     halved(sv1settings::kTextLimits))),
                 "ok");
}

// A controller-map file reads past nothing: a sequence cut off inside a
// value or at the end refuses the file; a map with every key written with
// start and end tags reads whole.
TEST_F(ProcessorTest, ControllerMapFilesAreCheckedBeforeParsing) {
    const auto any = [](const juce::String&) { return true; };
    auto readBytes = [&](const std::string& bytes, std::vector<ccmapfile::Mapping>& out) {
        const juce::File f = home().getChildFile("map.ccmap");
        EXPECT_TRUE(f.replaceWithData(bytes.data(), bytes.size()));
        return ccmapfile::read(f, any, out);
    };
    std::vector<ccmapfile::Mapping> out;
    for (const std::string& damaged :
         {std::string("<PROPERTIES><VALUE name=\"CCMap1_0\" val=\"Filter\xE2\"/></PROPERTIES>"),
          std::string("<PROPERTIES><VALUE name=\"CCMap1_0\" val=\"FilterFreq\"/></PROPERTIES>\xF0"),
          std::string("<PROPERTIES><VALUE name=\"CCMap1_0\" val=\"FilterFreq\"/></PROPER\xF0")}) {
        out = {{1, 0, "x"}};
        EXPECT_EQ(readBytes(damaged, out), ccmapfile::ReadResult::notAMapFile);
        EXPECT_TRUE(out.empty());
    }
    // Past the bounds: a map's key written 5,000 times, or with 100
    // attributes beside its own.
    std::string many = "<PROPERTIES>" + repeat("<VALUE name=\"CCMap1_0\" val=\"FilterFreq\"/>", 5000) + "</PROPERTIES>";
    std::string wide = "<PROPERTIES><VALUE name=\"CCMap1_0\" val=\"FilterFreq\"";
    for (int i = 0; i < 100; ++i)
        wide += " a" + std::to_string(i) + "=\"\"";
    wide += "/></PROPERTIES>";
    for (const std::string& damaged : {many, wide}) {
        out = {{1, 0, "x"}};
        EXPECT_EQ(readBytes(damaged, out), ccmapfile::ReadResult::notAMapFile);
        EXPECT_TRUE(out.empty());
    }
    std::string full = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int c = 0; c < 128; ++c)
        for (int s = 0; s < 8; ++s)
            full += "  <VALUE name=\"" + sv1settings::ccMapKey(c, s).toStdString() + "\" val=\"FilterFreq\"></VALUE>\n";
    full += "</PROPERTIES>\n";
    EXPECT_EQ(readBytes(full, out), ccmapfile::ReadResult::ok);
    EXPECT_EQ(out.size(), 1024u);
}

namespace {

// Counts the opens of one file while alive, from the kernel's notices: what
// opens it counts, whoever asks. (Closes are watched too: the kernel merges a
// notice with an equal one before it, so two opens in a row without them
// would show as one.)
class OpenCounter {
public:
    explicit OpenCounter(const juce::File& file) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching = fd >= 0 && inotify_add_watch(fd, file.getFullPathName().toRawUTF8(),
                                                IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE) >= 0;
    }
    ~OpenCounter() {
        if (fd >= 0)
            ::close(fd);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    bool isWatching() const { return watching; }

    // Opens noticed since the last call.
    int opens() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return count;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd;
    bool watching = false;
};

} // namespace

// A damaged settings file is set aside, byte for byte, and the instance
// starts with the defaults; one that passes stays and is read. Either way
// a new instance reads the file once.
TEST_F(ProcessorTest, ADamagedSettingsFileIsSetAsideAndTheDefaultsTaken) {
    const juce::File file = home().getChildFile("Sorvane 1/Sorvane1.props");
    const juce::File aside = home().getChildFile("Sorvane 1/Sorvane1.props.damaged");
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    const std::string good = head + "  <VALUE name=\"MidiOutput\" val=\"(disabled)\"/>\n</PROPERTIES>\n";
    // At 3.6 MB, either made every new instance wait some 100 s.
    const auto keys = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "<VALUE name=\"K" + std::to_string(i) + "\" val=\"\"/>";
        return s;
    };
    const auto attributes = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += " k" + std::to_string(i) + "=\"\"";
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool setAside;
    };
    const std::vector<Case> cases = {
        {"200,000 nested tags", head + nested(200000) + "</PROPERTIES>", true},
        {"bytes FF in a closing tag",
         head + "<VALUE name=\"MidiOutput\" val=\"x\"></V" + std::string(1000, '\xFF') + ">", true},
        {"a value that is not UTF-8", head + "<VALUE name=\"MidiOutput\" val=\"O\x84\xA6\xBB\x9D\"/></PROPERTIES>",
         true},
        {"an external entity naming /dev/zero",
         "<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES>&z;</PROPERTIES>", true},
        {"the binary form", std::string("PROP\x01\x00\x00\x00", 8) + "MidiOutput", true},
        {"another root", "<SETTINGS/>", true},
        {"170,000 keys (3.6 MB)", head + keys(170000) + "</PROPERTIES>\n", true},
        {"340,000 attributes (3.6 MB)",
         head + "<VALUE name=\"MidiOutput\" val=\"(disabled)\"" + attributes(340000) + "/></PROPERTIES>", true},
        {"5,000 keys", head + keys(5000) + "</PROPERTIES>\n", true},
        {"a key of 100 attributes",
         head + "<VALUE name=\"MidiOutput\" val=\"(disabled)\"" + attributes(100) + "/></PROPERTIES>", true},
        {"a sound file", good, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aside.deleteFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));
        {
            OpenCounter reads(file);
            ASSERT_TRUE(reads.isWatching());
            const auto p = std::make_unique<PluginProcessor>();
            EXPECT_EQ(reads.opens(), 1);
            EXPECT_EQ(p->settings.getUserSettings()->getValue(sv1settings::kMidiOutput, ""),
                      c.setAside ? "" : "(disabled)");
            EXPECT_EQ(p->settings.getUserSettings()->getFile(), file);
        }
        EXPECT_EQ(aside.existsAsFile(), c.setAside);
        juce::MemoryBlock kept;
        (c.setAside ? aside : file).loadFileAsData(kept);
        EXPECT_EQ(kept, juce::MemoryBlock(c.bytes.data(), c.bytes.size()));
    }
}

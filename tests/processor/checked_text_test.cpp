// The checked-text gate every reader of outside XML passes, and the readers
// behind it: the controller-map file and the settings file.
#include "fixture.h"

#include "plugin/CheckedText.h"
#include "plugin/ControllerMapFile.h"
#include "plugin/Settings.h"

#include <string>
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

const char* name(Verdict v) {
    switch (v) {
    case Verdict::ok: return "ok";
    case Verdict::empty: return "empty";
    case Verdict::tooLarge: return "tooLarge";
    case Verdict::notUtf8: return "notUtf8";
    case Verdict::tooDeep: return "tooDeep";
    case Verdict::declaration: return "declaration";
    case Verdict::malformed: return "malformed";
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
        EXPECT_STREQ(name(sv1text::check(c.text.data(), c.text.size(), {4 << 20, sv1text::kMaxDepth})),
                     name(c.verdict));
        Verdict v = Verdict::ok;
        const auto xml = sv1text::parseXml(c.text.data(), c.text.size(), {4 << 20, sv1text::kMaxDepth}, &v);
        EXPECT_EQ(xml != nullptr, c.verdict == Verdict::ok);
        EXPECT_STREQ(name(v), name(c.verdict));
    }
    // The byte bound counts the text up to its end or zero byte.
    EXPECT_EQ(sv1text::check("<a></a>", 7, {6, 4}), Verdict::tooLarge);
    EXPECT_EQ(sv1text::check("<a></a>\0xxxx", 12, {7, 4}), Verdict::ok);
}

TEST(CheckedText, WhatPassesParsesToWhatItSays) {
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<r v=\"&amp;&#233;\xE2\x82\xAC\">"
                             "<c>one</c><c></c><c/></r>";
    const auto xml = sv1text::parseXml(text.data(), text.size(), {4 << 20, sv1text::kMaxDepth});
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "r");
    EXPECT_EQ(xml->getStringAttribute("v"), juce::String::fromUTF8("&\xC3\xA9\xE2\x82\xAC"));
    EXPECT_EQ(xml->getNumChildElements(), 3);
    EXPECT_EQ(xml->getChildElement(0)->getAllSubText(), "one");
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
    std::string full = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int c = 0; c < 128; ++c)
        for (int s = 0; s < 8; ++s)
            full += "  <VALUE name=\"" + sv1settings::ccMapKey(c, s).toStdString() + "\" val=\"FilterFreq\"></VALUE>\n";
    full += "</PROPERTIES>\n";
    EXPECT_EQ(readBytes(full, out), ccmapfile::ReadResult::ok);
    EXPECT_EQ(out.size(), 1024u);
}

// A damaged settings file is set aside, byte for byte, and the instance
// starts with the defaults; one that passes stays and is read.
TEST_F(ProcessorTest, ADamagedSettingsFileIsSetAsideAndTheDefaultsTaken) {
    const juce::File file = home().getChildFile("Sorvane 1/Sorvane1.props");
    const juce::File aside = home().getChildFile("Sorvane 1/Sorvane1.props.damaged");
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    const std::string good = head + "  <VALUE name=\"MidiOutput\" val=\"(disabled)\"/>\n</PROPERTIES>\n";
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
        {"a sound file", good, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aside.deleteFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));
        {
            const auto p = std::make_unique<PluginProcessor>();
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

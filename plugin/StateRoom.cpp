#include "plugin/StateRoom.h"

#include <cstdint>
#include <cstring>

namespace sv1state {

namespace {

// The characters the framework's writer leaves as they are (any other it
// writes as an entity).
bool isWrittenAsIs(juce::juce_wchar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c > 0 && c < 128 && std::strchr(" .,;:-()_+=?!$#@[]/|*%~{}'\\", static_cast<int>(c)) != nullptr);
}

std::size_t decimalDigits(juce::juce_wchar c) {
    std::size_t n = 1;
    for (auto v = static_cast<std::uint32_t>(c); v >= 10; v /= 10)
        ++n;
    return n;
}

// Takes the writer's text of an element as it is written and counts it:
// bytes, elements (each "<" a name follows) and the distinct names of
// elements and attributes. The writer escapes "<" and quotes in values and
// text, so a "<" always opens a tag, and in a tag a name is what comes
// after "<" or a blank, up to a blank, "=", "/" or ">"; a value runs from
// its opening quote to the next one.
class CountingStream : public juce::OutputStream {
public:
    explicit CountingStream(Cost& cost) : cost(cost) {}

    bool write(const void* data, std::size_t n) override {
        const auto* bytes = static_cast<const char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            take(bytes[i]);
        cost.bytes += n;
        return true;
    }
    void flush() override {}
    juce::int64 getPosition() override { return static_cast<juce::int64>(cost.bytes); }
    bool setPosition(juce::int64) override { return false; }

private:
    enum class At { text, tagStart, name, tag, value };

    void take(char c) {
        switch (at) {
        case At::text:
            if (c == '<')
                at = At::tagStart;
            return;
        case At::tagStart:
            if (c == '/') {
                at = At::text; // an end tag: its name was counted at its start
                return;
            }
            ++cost.elements;
            at = At::name;
            name.assign(1, c);
            return;
        case At::name:
            if (c == ' ' || c == '=' || c == '/' || c == '>') {
                if (names.insert(name).second)
                    cost.names.push_back(name);
                at = c == '>' ? At::text : At::tag;
            } else {
                name.push_back(c);
            }
            return;
        case At::tag:
            if (c == '"')
                at = At::value;
            else if (c == '>')
                at = At::text;
            else if (c != ' ' && c != '=' && c != '/') {
                at = At::name;
                name.assign(1, c);
            }
            return;
        case At::value:
            if (c == '"')
                at = At::tag;
            return;
        }
    }

    Cost& cost;
    At at = At::text;
    std::string name;
    std::unordered_set<std::string> names;
};

} // namespace

std::size_t writtenBytes(const juce::String& value) {
    std::size_t n = 0;
    for (auto p = value.getCharPointer(); !p.isEmpty();) {
        const juce::juce_wchar c = p.getAndAdvance();
        if (isWrittenAsIs(c))
            n += 1;
        else if (c == '&')
            n += 5; // &amp;
        else if (c == '"')
            n += 6; // &quot;
        else if (c == '<' || c == '>')
            n += 4; // &lt; &gt;
        else
            n += 3 + decimalDigits(c); // &#n;
    }
    return n;
}

Cost costOf(const juce::XmlElement& element) {
    Cost cost;
    CountingStream out(cost);
    element.writeTo(out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return cost;
}

Cost costOf(const juce::String& name, const juce::String& value) {
    Cost cost;
    cost.names.push_back(name.toStdString());
    cost.bytes = 4 + name.getNumBytesAsUTF8() + writtenBytes(value); // ` name="value"`
    return cost;
}

Room::Room(int elements, int names, std::size_t bytes) : elements(elements), names(names), bytes(bytes) {}

bool Room::take(const Cost& cost) {
    if (cost.elements > elements || cost.bytes > bytes)
        return false;
    int newNames = 0;
    for (const std::string& name : cost.names)
        newNames += taken.count(name) == 0 ? 1 : 0;
    if (newNames > names)
        return false;
    elements -= cost.elements;
    bytes -= cost.bytes;
    names -= newNames;
    taken.insert(cost.names.begin(), cost.names.end());
    return true;
}

Room treeRoom(int parameters) {
    return Room(kTextLimits.maxElements - parameters - kOwnElementsBesideParameters,
                kTextLimits.maxNames - kOwnNames - kEditorNames, kTextLimits.maxBytes - kOwnBytes - kEditorBytes);
}

Room editorRoom() { return Room(0, kEditorNames, kEditorBytes); }

} // namespace sv1state

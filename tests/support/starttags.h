// A stored state's document as another writer may put it: every empty
// element (<X .../>) written with a start and an end tag (<X ...></X>).
#pragma once

#include <string>

namespace sv1test {

// The document with its empty elements rewritten; *count (when given) is
// the number rewritten.
inline std::string withStartAndEndTags(std::string text, int* count = nullptr) {
    int n = 0;
    for (std::size_t end = text.find("/>"); end != std::string::npos; end = text.find("/>", end)) {
        const std::size_t open = text.rfind('<', end);
        const std::string closing = "></" + text.substr(open + 1, text.find_first_of(" /", open + 1) - open - 1) + ">";
        text.replace(end, 2, closing);
        end += closing.size();
        ++n;
    }
    if (count != nullptr)
        *count = n;
    return text;
}

} // namespace sv1test

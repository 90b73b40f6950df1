#pragma once
// Cells of the hand-written interface lists the binding tests read: "a | b | c" lines whose
// cells may be padded with blanks.
#include <string>
#include <vector>

namespace TableText
{
inline std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

inline std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start))
    {
        parts.push_back(Trim(text.substr(start, at - start)));
        start = at + separator.size();
    }
    parts.push_back(Trim(text.substr(start)));
    return parts;
}
}  // namespace TableText

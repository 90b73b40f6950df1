#pragma once

#include <string>
#include <vector>

// An engine report callback that keeps the text of every report, of any kind, in the
// std::vector<std::string> given as its user; the report still goes on to the output.
inline int CollectEveryReport(int kind, const char* text, void* user)
{
    (void)kind;
    static_cast<std::vector<std::string>*>(user)->emplace_back(text ? text : "");
    return 0;
}

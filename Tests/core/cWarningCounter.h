/*
 * Collects the texts of engine warnings through a callback registered from construction to
 * destruction. The callback gets the object's address, so the object must not move, hence no
 * copying.
 */
#pragma once
#include "Vision/VisError_cl.h"

#include <string>
#include <vector>

// Catches the engine warnings reported while it lives, so they neither reach stderr nor go unseen.
class cWarningCounter
{
public:
    cWarningCounter() { (void)VisError_cl::Get().AddCallback(&OnReport, this); }
    ~cWarningCounter() { (void)VisError_cl::Get().RemoveCallback(&OnReport, this); }
    cWarningCounter(const cWarningCounter&) = delete;
    cWarningCounter& operator=(const cWarningCounter&) = delete;

    int GetCount() const { return static_cast<int>(mWarnings.size()); }
    const std::vector<std::string>& GetTexts() const { return mWarnings; }
    void Clear() { mWarnings.clear(); }

private:
    static int OnReport(int kind, const char* text, void* user)
    {
        // Other kinds are left to the usual handling; 1 claims a warning.
        if (kind != VIS_ERROR_WARNING)
            return 0;
        // Makes a copy, so the text need not outlive the report.
        static_cast<cWarningCounter*>(user)->mWarnings.emplace_back(text);
        return 1;
    }

    std::vector<std::string> mWarnings;
};

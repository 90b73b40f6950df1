/*
 * Shows message boxes with different captions, texts and icons and compares what each prints on
 * stderr with the exact expected line.
 */
#include "System/cMessageBox.h"

#include <string>

#include <gtest/gtest.h>

TEST(cMessageBox, WritesCaptionAndTextToStderr)
{
    struct Case { const char* caption; const char* text; cMessageBox::Icon icon; const char* printed; };
    // An empty or null caption drops the "caption: " part, a null text leaves nothing after it,
    // and ICON_NONE prints no bracketed tag.
    const Case cases[] = {
        {"",              "Valdrake already running!",       cMessageBox::ICON_ERROR,   "[error] Valdrake already running!\n"},
        {nullptr,         "No caption",                      cMessageBox::ICON_NONE,    "No caption\n"},
        {"Engine Sample", "Failed to initialize the engine", cMessageBox::ICON_WARNING, "[warning] Engine Sample: Failed to initialize the engine\n"},
        {"Note",          nullptr,                           cMessageBox::ICON_INFORMATION, "[info] Note: \n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.printed);
        testing::internal::CaptureStderr();
        cMessageBox::Show(c.caption, c.text, c.icon);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    }
}

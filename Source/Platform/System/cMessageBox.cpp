/*
 * Writes a message to stderr as icon label, caption and text, and returns without waiting for an
 * answer.
 */
#include "System/cMessageBox.h"

#include <cstdio>

namespace
{
const char* IconLabel(cMessageBox::Icon icon)
{
    switch (icon)
    {
    case cMessageBox::ICON_INFORMATION: return "[info] ";
    case cMessageBox::ICON_WARNING:     return "[warning] ";
    case cMessageBox::ICON_ERROR:       return "[error] ";
    // ICON_NONE and values outside the enum get no label.
    default:                            return "";
    }
}
}

void cMessageBox::Show(const char* caption, const char* text, Icon icon)
{
    const bool hasCaption = caption && caption[0] != '\0';
    std::fprintf(stderr, "%s%s%s%s\n", IconLabel(icon), hasCaption ? caption : "", hasCaption ? ": " : "", text ? text : "");
}

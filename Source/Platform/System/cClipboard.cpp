/*
 * Keeps one text in process memory behind a lock that each call takes, so a paste never meets a
 * half-written copy.
 */
#include "System/cClipboard.h"

#include <mutex>
#include <string>

namespace
{
// Any thread may copy or paste, as with the desktop clipboard.
std::mutex gClipboardLock;
std::string gClipboardText;
}

void cClipboard::SetText(const char* text)
{
    std::lock_guard<std::mutex> lock(gClipboardLock);
    gClipboardText.assign(text ? text : "");
}

VString cClipboard::GetText()
{
    std::lock_guard<std::mutex> lock(gClipboardLock);
    return VString(gClipboardText.c_str(), static_cast<int>(gClipboardText.size()));
}

void cClipboard::Clear()
{
    std::lock_guard<std::mutex> lock(gClipboardLock);
    gClipboardText.clear();
    // clear() alone keeps the buffer; this asks for its memory back.
    gClipboardText.shrink_to_fit();
}

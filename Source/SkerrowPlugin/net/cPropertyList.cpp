/*
 * Keeps key, value and kind entries in insertion order in a fixed-capacity list and finds them by
 * linear search.
 */
#include "net/cPropertyList.h"

#include <charconv>
#include <cstring>

bool cPropertyList::Add(const char* key, const char* value, int kind)
{
    // A full list or null key changes nothing; a null value is stored as empty text.
    if (mCount >= CAPACITY || !key)
        return false;
    cEntry& entry = mEntries[mCount++];
    entry.mKey = key;
    entry.mValue = value ? value : "";
    entry.mKind = kind;
    return true;
}

int cPropertyList::Find(const char* key) const
{
    if (!key)
        return -1;
    // Add accepts duplicate keys, so the earliest one wins here.
    for (int i = 0; i < mCount; ++i)
        if (std::strcmp(mEntries[i].mKey.AsChar(), key) == 0)
            return i;
    return -1;
}

int cPropertyList::GetInt(const char* key) const
{
    const int index = Find(key);
    if (index < 0)
        return 0;
    const char* text = mEntries[index].mValue.AsChar();
    const char* end = text + std::strlen(text);
    int value = 0;
    // Parsing stops at the first non-digit: "12ab" gives 12, while "", " 12" and out-of-range
    // numbers give 0, just like a missing key.
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() ? value : 0;
}

const char* cPropertyList::GetString(const char* key) const
{
    const int index = Find(key);
    return index < 0 ? "" : mEntries[index].mValue.AsChar();
}

const char* cPropertyList::GetKey(int index) const
{
    return index >= 0 && index < mCount ? mEntries[index].mKey.AsChar() : "";
}

const char* cPropertyList::GetValue(int index) const
{
    return index >= 0 && index < mCount ? mEntries[index].mValue.AsChar() : "";
}

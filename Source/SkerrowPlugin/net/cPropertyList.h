#pragma once

#include "Vision/VString.h"

// Up to 16 key/value texts that describe a session or a found lobby. Keys compare as
// exact, case-sensitive text; an entry past the 16th is dropped.
class cPropertyList
{
public:
    static constexpr int CAPACITY = 16;
    static constexpr int KIND_DEFAULT = 3;
    static constexpr int KIND_SETTING = 0;
    static constexpr int KIND_READ = 2;   // the session name and every value read from a lobby

    void Clear() { mCount = 0; }
    [[nodiscard]] bool Add(const char* key, const char* value, int kind);
    bool Has(const char* key) const { return Find(key) >= 0; }
    int GetInt(const char* key) const;            // 0 when missing or not a number
    const char* GetString(const char* key) const; // empty when missing
    int GetCount() const { return mCount; }
    const char* GetKey(int index) const;
    const char* GetValue(int index) const;

private:
    int Find(const char* key) const;

    struct cEntry
    {
        VString mKey;
        VString mValue;
        int mKind = KIND_DEFAULT;
    };
    cEntry mEntries[CAPACITY];
    int mCount = 0;
};

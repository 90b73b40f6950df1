#pragma once

#include "core/tGlobalInstance.h"
#include "Vision/VString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The localisation table: one row per text id, one column per language, read once from
// "Loc/loc_unicode.csv" (UTF-16LE, TAB-separated). Keys and texts point into the one
// buffer that holds the whole file.
class cLocTable : public tGlobalInstance<cLocTable>
{
public:
    static constexpr int ROW_COUNT = 2222;
    static constexpr int MISSING_TEXT_ID = 1706;
    static constexpr int MAX_KEY_CHARS = 127;
    static constexpr int64_t MAX_FILE_BYTES = 16 * 1024 * 1024;
    static constexpr const char* FILE_NAME = "Loc/loc_unicode.csv";

    cLocTable();
    ~cLocTable();

    // First call only: reads the file through the game's file manager, then selects the
    // profile's language. An unreadable file leaves the table empty.
    void Load();
    // The parse behind Load, for a file already read (little-endian bytes); an odd last
    // byte is dropped. False when the table was loaded before.
    bool LoadFromBytes(const uint8_t* bytes, int64_t byteCount);
    bool IsLoaded() const { return mLoaded; }

    int GetLanguageCount() const { return mLanguageCount; }
    int GetCurrentLanguage() const { return mCurrentLanguage; }
    // 1-based, as the profile and the menu script count; false (nothing changes) outside
    // the file's languages.
    bool SetLanguage(int oneBasedLanguage);

    // Null outside 1..ROW_COUNT, before loading and where the file gave no text.
    const char16_t* GetText(int textId) const;
    // What a screen shows for an id: its text; for an id of a loaded table whose text is absent
    // or empty, the missing-text form "<text of MISSING_TEXT_ID> <id>", reported once a run for each id.
    // Null where GetText is null for another reason.
    const char16_t* GetDisplayText(int textId);
    // The row's key as 8-bit text; empty outside the rows.
    const char* GetKeyName(int textId) const;
    // First row whose key equals the argument byte for byte; MISSING_TEXT_ID otherwise.
    int FindTextId(const char* key) const;
    bool HasKey(const char* key) const;

private:
    void Parse();
    void StoreRow(int row, const char16_t* key);
    int FindRow(const char* key) const;     // 0 when no row has the key

    bool mLoaded = false;
    int mLanguageCount = 0;
    int mCurrentLanguage = 0;
    int mTextBase = ROW_COUNT - 1;          // current language * ROW_COUNT + ROW_COUNT - 1
    std::unique_ptr<char16_t[]> mBuffer;
    int64_t mBufferChars = 0;               // without the terminating zero
    std::vector<const char16_t*> mTexts;    // keys, then one block of ROW_COUNT per language
    std::vector<VString> mKeyNames;
    std::vector<std::u16string> mMissingForms;  // ROW_COUNT once an id is found without text
};

// The text of an id in the current language, or null (no table, id outside, no text).
const char16_t* GetLocalizedText(int textId);
// The text a screen shows for an id: GetDisplayText of the table; null without one.
const char16_t* GetLocalizedDisplayText(int textId);

// Every row's key name with its text id, filled at load; the radio voice-over names its
// files after them. Entry n - 1 is row n; empty keys before loading.
struct cLocKey
{
    const char* mKey;
    int mTextId;
};
const cLocKey* GetLocKeys();

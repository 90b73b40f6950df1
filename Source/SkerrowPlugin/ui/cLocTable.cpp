/*
 * Loads one text file into a single buffer, cuts it into rows and cells in place and answers
 * lookups by text id or key. Load reads the bytes and passes them to LoadFromBytes, which joins
 * them into 16-bit characters and runs Parse; Parse hands each kept row to StoreRow. The stored
 * text pointers lead into that buffer, so they last only as long as the table. SetLanguage just
 * moves an offset that GetText adds to the id. The global key array is reset whenever a table is
 * made or destroyed.
 */
#include "ui/cLocTable.h"

#include "MyGameManager.h"
#include "Vision/IVFileInStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VLoadFailure.h"
#include "core/cProfile.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cstring>

namespace
{
cLocKey gLocKeys[cLocTable::ROW_COUNT];

bool IsBlank(char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n' || c == u' '; }
bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

void ClearLocKeys()
{
    for (int i = 0; i < cLocTable::ROW_COUNT; ++i)
        gLocKeys[i] = {"", i + 1};
}
}

const cLocKey* GetLocKeys() { return gLocKeys; }

cLocTable::cLocTable() { ClearLocKeys(); }

cLocTable::~cLocTable()
{
    // The key array points into our key names.
    ClearLocKeys();
}

void cLocTable::Load()
{
    if (mLoaded)
        return;
    IVFileStreamManager* files = GetFileManager();
    IVFileInStream* stream = files ? files->Open(FILE_NAME) : nullptr;
    // Without the file every text stays empty and the game goes on; a file there that gives no
    // text is refused by name instead of showing every screen blank.
    if (!stream)
    {
        // Marked as loaded even on failure, so a later Load does not try the file again.
        mLoaded = true;
        (void)VLoadFailure::RefuseUnopened(FILE_NAME);
        return;
    }
    const int64_t size = stream->GetSize();
    if (size < 0 || size > MAX_FILE_BYTES)
    {
        stream->Close();
        mLoaded = true;
        VLoadFailure::FileRefused("%s: %lld bytes, more than the %lld the table may hold", FILE_NAME,
                                  static_cast<long long>(size), static_cast<long long>(MAX_FILE_BYTES));
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const int read = size > 0 ? stream->Read(bytes.data(), static_cast<int>(size)) : 0;
    stream->Close();
    // mLoaded must still be false here, or LoadFromBytes would turn the bytes away. A short read
    // is parsed as far as it goes and reported below.
    LoadFromBytes(bytes.data(), read > 0 ? read : 0);
    // Keys stand first in the texts: a table with a language and one row of it gives some text.
    const auto isKey = [](const char16_t* key) { return key != nullptr; };
    const bool anyRow = mTexts.size() >= static_cast<size_t>(ROW_COUNT) &&
                        std::any_of(mTexts.begin(), mTexts.begin() + ROW_COUNT, isKey);
    if (read != size)
        VLoadFailure::FileRefused("%s: read %d of its %lld bytes", FILE_NAME, read > 0 ? read : 0,
                                  static_cast<long long>(size));
    else if (mLanguageCount == 0 || !anyRow)
        VLoadFailure::FileRefused("%s: no text in it (not a table of UTF-16 rows, a column a language)", FILE_NAME);

    // Comes after the parse because SetLanguage checks against the language count; a refused
    // number leaves the first language.
    if (const cProfile* profile = GetProfile())
        SetLanguage(profile->Get(cProfile::Field::Language));
}

bool cLocTable::LoadFromBytes(const uint8_t* bytes, int64_t byteCount)
{
    if (mLoaded)
        return false;
    mLoaded = true;
    if (!bytes || byteCount <= 0 || byteCount > MAX_FILE_BYTES)
        return true;
    mBufferChars = byteCount / 2;
    // The extra character holds the closing zero on which the scans in Parse stop.
    mBuffer = std::make_unique<char16_t[]>(static_cast<size_t>(mBufferChars) + 1);
    for (int64_t i = 0; i < mBufferChars; ++i)
        mBuffer[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    mBuffer[mBufferChars] = 0;
    Parse();
    return true;
}

// Row numbers count only kept lines: row 0 is the header that sets the number of languages, and
// row n becomes text id n. Delimiters are overwritten with zeros, so each cell becomes a string
// inside the buffer.
void cLocTable::Parse()
{
    char16_t* p = mBuffer.get();
    const char16_t* const end = p + mBufferChars;
    int row = 0;
    for (;;)
    {
        while (*p != 0 && IsBlank(*p))
            ++p;
        if (*p == 0)
            break;
        const char16_t* key = p;
        while (*p != 0 && !IsBlank(*p))
            ++p;
        if (*p == 0)
            break;  // a key with nothing after it, at the very end: the row is dropped
        // The delimiter is about to be overwritten, yet it decides whether the row goes on, so it
        // is kept in current.
        char16_t current = *p;
        *p = 0;

        // A line whose key starts with a slash is a remark. It is skipped to its end without
        // raising the row number, so remarks do not shift text ids.
        if (key[0] == u'/')
        {
            ++p;
            if (!IsLineEnd(current))
                while (*p != 0 && !IsLineEnd(*p))
                    ++p;
            continue;
        }

        int column = 0;
        while (p < end)
        {
            if (IsLineEnd(current))
                break;
            // Only a key can end at a space, since cells run on to a tab or line end; padding
            // between key and tab is passed over here.
            if (current == u' ')
            {
                ++p;
                while (*p == u' ')
                    ++p;
                current = *p;
            }
            if (current == u'\t')
            {
                ++p;
                current = *p;
            }
            if (current == 0 || IsLineEnd(current))
                break;
            char16_t* text = p;
            while (*p != 0 && *p != u'\t' && !IsLineEnd(*p))
                ++p;
            current = *p;
            *p = 0;
            // Column 0, the first after the key, is counted but not stored; language 1 is column
            // 1. A header with a key and three more columns therefore gives two languages.
            if (row >= 1 && row <= ROW_COUNT && column >= 1 && column <= mLanguageCount)
                mTexts[static_cast<size_t>(column) * ROW_COUNT + row - 1] = text;
            ++column;
        }

        if (row == 0)
        {
            // Fewer than two columns after the key leave no language at all.
            mLanguageCount = column >= 2 ? column - 1 : 0;
            // Sized once, before any text row is stored: one block for the keys and one for each
            // language.
            mTexts.assign(static_cast<size_t>(mLanguageCount + 1) * ROW_COUNT, nullptr);
            mKeyNames.assign(ROW_COUNT, VString());
        }
        else if (row <= ROW_COUNT)
            StoreRow(row, key);
        ++row;
        if (p >= end)
            break;
        ++p;
    }
}

void cLocTable::StoreRow(int row, const char16_t* key)
{
    mTexts[row - 1] = key;
    char name[MAX_KEY_CHARS + 1] = {};
    int length = 0;
    bool ascii = true;
    for (const char16_t* c = key; *c != 0; ++c)
    {
        if (*c >= 0x80)
        {
            ascii = false;
            break;
        }
        if (length < MAX_KEY_CHARS)
            name[length++] = static_cast<char>(*c);
    }
    if (!ascii)
    {
        VisError_cl::Get().Warning("Localisation table: the key of row %d is not plain ASCII; it gets no name", row);
        name[0] = '\0';
    }
    mKeyNames[row - 1] = name;
    // Points into the string held by mKeyNames, so that vector must not be resized or its entries
    // changed while the key array is in use.
    gLocKeys[row - 1] = {mKeyNames[row - 1].AsChar(), row};
}

bool cLocTable::SetLanguage(int oneBasedLanguage)
{
    const int language = oneBasedLanguage - 1;
    if (language < 0 || language >= mLanguageCount)
        return false;
    mCurrentLanguage = language;
    // Text ids start at 1 and the first block holds keys, hence the odd base: language 2 gives
    // 4443, and id 1 lands on 4444, the start of the third block.
    mTextBase = language * ROW_COUNT + ROW_COUNT - 1;
    return true;
}

const char16_t* cLocTable::GetText(int textId) const
{
    if (textId < 1 || textId > ROW_COUNT)
        return nullptr;
    const size_t index = static_cast<size_t>(mTextBase) + textId;
    return index < mTexts.size() ? mTexts[index] : nullptr;
}

const char* cLocTable::GetKeyName(int textId) const
{
    if (textId < 1 || textId > ROW_COUNT || mKeyNames.empty())
        return "";
    return mKeyNames[textId - 1].AsChar();
}

int cLocTable::FindRow(const char* key) const
{
    if (!key)
        return 0;
    // Duplicate keys give the first row. Rows without a name hold an empty string, so an empty key
    // can match one of them.
    for (size_t i = 0; i < mKeyNames.size(); ++i)
        if (std::strcmp(mKeyNames[i].AsChar(), key) == 0)
            return static_cast<int>(i) + 1;
    return 0;
}

int cLocTable::FindTextId(const char* key) const
{
    const int row = FindRow(key);
    return row != 0 ? row : MISSING_TEXT_ID;
}

bool cLocTable::HasKey(const char* key) const { return FindRow(key) != 0; }

const char16_t* cLocTable::GetDisplayText(int textId)
{
    const char16_t* text = GetText(textId);
    if (text && text[0] != 0)
        return text;
    if (!mLoaded || textId < 1 || textId > ROW_COUNT)
        return nullptr;
    // Sized once and never again, so the pointers handed out stay good for the table's life.
    if (mMissingForms.empty())
        mMissingForms.resize(ROW_COUNT);
    std::u16string& form = mMissingForms[static_cast<size_t>(textId - 1)];
    // An empty form means the id was not asked for yet; this keeps the warning to one for each id.
    // Id 12 with no label gives "Missing text 12".
    if (form.empty())
    {
        const char16_t* label = GetText(MISSING_TEXT_ID);
        form = label && label[0] != 0 ? label : u"Missing text";
        form += u' ';
        for (const char digit : std::to_string(textId))
            form += static_cast<char16_t>(digit);
        VisError_cl::Get().Warning("Localisation table: text %d (%s) has no text in the current language", textId,
                                   GetKeyName(textId)[0] != '\0' ? VPrintableText(GetKeyName(textId)).c_str()
                                                                 : "no key");
    }
    return form.c_str();
}

const char16_t* GetLocalizedText(int textId)
{
    const cLocTable* table = cLocTable::Instance();
    return table ? table->GetText(textId) : nullptr;
}

const char16_t* GetLocalizedDisplayText(int textId)
{
    cLocTable* table = cLocTable::Instance();
    return table ? table->GetDisplayText(textId) : nullptr;
}

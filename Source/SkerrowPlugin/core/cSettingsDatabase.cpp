#include "core/cSettingsDatabase.h"

#include "core/DebugLog.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

bool gReportMissingSettingsGroups = true;

namespace
{
const char* const MAIN_SETTINGS_FILES[] = {
    "data\\settings.txt",
    "data\\skerrow_gfxdetail.txt",
    "data\\skerrow_destruction.txt",
    "data\\skerrow_units.txt",
    "data\\skerrow_copters.txt",
    "data\\skerrow_playercopters.txt",
    "data\\skerrow_helimaneuvers.txt",
    "data\\skerrow_buildings.txt",
    "data\\skerrow_natural.txt",
    "data\\skerrow_objects.txt",
    "data\\skerrow_weapons.txt",
    "data\\skerrow_weaponsets.txt",
    "data\\skerrow_chaffs.txt",
    "data\\skerrow_defaultsettings.txt",
    "data\\skerrow_sounds.txt",
    "data\\skerrow_skills.txt",
    "data\\skerrow_challenge.txt",
    "data\\skerrow_modelchange.txt",
    "data\\skerrow_weaponchange.txt",
};

const char* const TREE_SETTINGS_FILES[] = {
    "data\\skerrow_trees.txt",
};

// Settings files are a few hundred kilobytes; anything this big is not one.
constexpr int64_t MAX_SETTINGS_FILE_BYTES = 64 * 1024 * 1024;

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r' || c == '\0';
}

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// "//" before the first '.' comments the line out; after it, it may be part of a value.
bool IsCommentLine(const char* line)
{
    for (const char* p = line; *p != '\0' && *p != '.'; ++p)
        if (p[0] == '/' && p[1] == '/')
            return true;
    return false;
}
}

cSettingsDatabase::cSettingsDatabase(eFileSet files) : mPlatformSuffix(".Win32"), mFiles(files)
{
}

cSettingsDatabase::~cSettingsDatabase()
{
    Clear();
}

void cSettingsDatabase::Load()
{
    if (mLoaded)
        return;
    Clear();
    if (mFiles == eFileSet::MAIN)
    {
        for (const char* fileName : MAIN_SETTINGS_FILES)
            (void)LoadFile(fileName, false);  // a missing file adds nothing; the rest still load
    }
    else
    {
        for (const char* fileName : TREE_SETTINGS_FILES)
            (void)LoadFile(fileName, false);
    }
    if (mLoadListener)
        mLoadListener->OnSettingsLoaded(*this);
    mLoaded = true;
}

void cSettingsDatabase::Reload()
{
    mLoaded = false;
    Load();
}

void cSettingsDatabase::Clear()
{
    mGroups.clear();
    mStringPool.clear();
    mTextBuffers.clear();
    mLayers.clear();
}

bool cSettingsDatabase::LoadFile(const char* fileName, bool clearFirst)
{
    if (clearFirst)
        Clear();
    if (!fileName)
        return false;

    // The current manager, so settings may come from a mounted archive as well as from disk.
    IVFileInStream* in = VisFile_cl::Get().GetManager()->Open(fileName, 0);
    if (!in)
    {
        // A file there but unusable was refused by name: none of its settings are quietly dropped.
        if (!VLoadFailure::RefuseUnopened(fileName))
            DebugLog("Settings file %s not found", fileName);
        return false;
    }

    const int64_t size = in->GetSize();
    if (size < 0 || size > MAX_SETTINGS_FILE_BYTES)
    {
        VLoadFailure::FileRefused("Settings file %s: size %lld is out of range, file skipped",
                                  VPrintableText(fileName).c_str(), static_cast<long long>(size));
        in->Close();
        return false;
    }

    // Read in steps: an archive entry's stated size is only a claim until its bytes arrive.
    constexpr int READ_STEP_BYTES = 256 * 1024;
    std::vector<char> bytes;
    while (static_cast<int64_t>(bytes.size()) < size)
    {
        const size_t at = bytes.size();
        const int step = static_cast<int>(std::min<int64_t>(READ_STEP_BYTES, size - static_cast<int64_t>(at)));
        bytes.resize(at + static_cast<size_t>(step));
        const int read = in->Read(bytes.data() + at, step);
        bytes.resize(at + static_cast<size_t>(read > 0 ? read : 0));
        if (read <= 0)
            break;
    }
    in->Close();
    const int64_t total = static_cast<int64_t>(bytes.size());
    if (total < size)
        VLoadFailure::FileRefused("Settings file %s: read %lld of %lld bytes", VPrintableText(fileName).c_str(),
                                  static_cast<long long>(total), static_cast<long long>(size));

    std::unique_ptr<char[]> text(new char[bytes.size() + 1]);
    if (!bytes.empty())
        memcpy(text.get(), bytes.data(), bytes.size());
    text[total] = '\0';
    ParseText(text.get(), static_cast<size_t>(total), fileName);
    mTextBuffers.push_back(std::move(text));
    return true;
}

void cSettingsDatabase::LoadText(const char* bytes, size_t byteCount, const char* sourceName)
{
    if (!bytes)
        byteCount = 0;
    std::unique_ptr<char[]> text(new char[byteCount + 1]);
    if (byteCount > 0)
        memcpy(text.get(), bytes, byteCount);
    text[byteCount] = '\0';
    ParseText(text.get(), byteCount, sourceName ? sourceName : "");
    mTextBuffers.push_back(std::move(text));
}

// `text` holds byteCount bytes and a NUL after them. Lines are cut in place: group names,
// keys and values stay pointers into this buffer.
void cSettingsDatabase::ParseText(char* text, size_t byteCount, const char* sourceName)
{
    int lineNumber = 1;
    char* lineStart = text;
    for (size_t i = 0; i <= byteCount; ++i)
    {
        const char c = text[i];
        if (!IsLineBreak(c))
            continue;
        text[i] = '\0';
        ParseLine(lineStart, sourceName, lineNumber);
        lineStart = text + i + 1;
        // "\r\n" is one line break for the line numbers in warnings; the parser sees an empty line.
        if (c == '\n' || (c == '\r' && (i == byteCount || text[i + 1] != '\n')))
            ++lineNumber;
    }
}

void cSettingsDatabase::ParseLine(char* line, const char* sourceName, int lineNumber)
{
    char* p = line;
    while (IsSpaceOrTab(*p) || *p == '\r' || *p == '\n')
        ++p;
    if (*p == '\0' || IsCommentLine(p))
        return;

    char* equals = strchr(p, '=');
    if (!equals)
    {
        VLoadFailure::FileRefused("Settings %s:%d: no '=' in the line, skipped", VPrintableText(sourceName).c_str(),
                                  lineNumber);
        return;
    }
    char* groupEnd = nullptr;  // the last '.' before the '='
    for (char* q = equals - 1; q >= p; --q)
    {
        if (*q == '.')
        {
            groupEnd = q;
            break;
        }
    }
    if (!groupEnd)
    {
        VLoadFailure::FileRefused("Settings %s:%d: no '.' before the '=', skipped",
                                  VPrintableText(sourceName).c_str(), lineNumber);
        return;
    }

    char* key = groupEnd + 1;
    char* keyEnd = key;
    while (*keyEnd != '=' && !IsSpaceOrTab(*keyEnd))
        ++keyEnd;  // stops at the '=' at the latest
    char* cursor = keyEnd;
    while (IsSpaceOrTab(*cursor))
        ++cursor;
    if (*cursor != '=')
    {
        VLoadFailure::FileRefused("Settings %s:%d: text between the key and the '=', skipped",
                                  VPrintableText(sourceName).c_str(), lineNumber);
        return;
    }
    ++cursor;
    while (IsSpaceOrTab(*cursor))
        ++cursor;

    char* value = cursor;
    char* valueEnd = nullptr;
    if (*value == '"')
    {
        ++value;
        valueEnd = strchr(value, '"');
        if (!valueEnd)
            valueEnd = value + strlen(value);  // an open quote runs to the end of the line
    }
    else
    {
        valueEnd = value;
        while (*valueEnd != '\0' && !IsSpaceOrTab(*valueEnd) && *valueEnd != ';')
            ++valueEnd;
    }

    // Cut only now: the key may end at the '=' the scan above still needed.
    *groupEnd = '\0';
    *keyEnd = '\0';
    *valueEnd = '\0';

    const char* groupName = InternOwned(p);
    const char* keyText = InternOwned(key);
    const char* valueText = InternOwned(value);

    const size_t groupLength = strlen(groupName);
    cSettingsGroup* group = FindPlatformGroup(groupName, groupLength);
    if (!group)
        group = FindGroup(groupName, groupLength);
    if (!group)
        group = &CreateGroup(groupName);  // defined by the file: never a missing group
    group->StoreOwned(keyText, valueText);

    // Inheritance is a snapshot of the base at this line, into the group of exactly this
    // name; later keys on either side are not carried over.
    if (strcmp(keyText, "base") == 0)
    {
        cSettingsGroup* base = FindGroup(valueText, strlen(valueText));
        if (base)
        {
            cSettingsGroup* heir = FindGroup(groupName, groupLength);
            if (!heir)
                heir = &CreateGroup(groupName);
            Inherit(*heir, groupName, *base, valueText, sourceName, lineNumber);
        }
    }
}

const cSettingsGroup::cLayer* cSettingsDatabase::Freeze(cSettingsGroup& group)
{
    if (group.mValues.empty())
        return group.mInherited;
    auto layer = std::make_unique<cSettingsGroup::cLayer>();
    layer->values = std::move(group.mValues);
    layer->under = group.mInherited;
    layer->lookupLayers = 1 + (layer->under ? layer->under->lookupLayers : 0);
    group.mValues.clear();
    group.mInherited = layer.get();
    mLayers.push_back(std::move(layer));
    return group.mInherited;
}

// The heir takes the base's keys as they are now, above its own earlier ones. Nothing is
// copied: both groups' keys so far are frozen into layers the heir looks through, so a chain
// of bases costs what its lines cost, however long it is.
void cSettingsDatabase::Inherit(cSettingsGroup& heir, const char* heirName, cSettingsGroup& base, const char* baseName,
    const char* sourceName, int lineNumber)
{
    // Every accepted base passed this walk, so the links never loop and the walk ends.
    int links = 1;
    for (const cSettingsGroup* link = &base; link; link = link->mBase, ++links)
    {
        if (link == &heir)
        {
            VisError_cl::Get().Warning("Settings %s:%d: the base chain of %s through %s leads back to %s; base ignored",
                VPrintableText(sourceName).c_str(), lineNumber, VPrintableText(heirName).c_str(),
                VPrintableText(baseName).c_str(), VPrintableText(heirName).c_str());
            return;
        }
        if (links > MAX_BASE_CHAIN_DEPTH)
        {
            VisError_cl::Get().Warning("Settings %s:%d: the base chain of %s through %s is longer than %d groups; "
                "base ignored", VPrintableText(sourceName).c_str(), lineNumber, VPrintableText(heirName).c_str(),
                VPrintableText(baseName).c_str(), MAX_BASE_CHAIN_DEPTH);
            return;
        }
    }
    const cSettingsGroup::cLayer* baseKeys = Freeze(base);
    const cSettingsGroup::cLayer* ownKeys = Freeze(heir);
    const uint32_t lookupLayers =
        1 + (baseKeys ? baseKeys->lookupLayers : 0) + (ownKeys ? ownKeys->lookupLayers : 0);
    if (lookupLayers > MAX_LOOKUP_LAYERS)
    {
        VisError_cl::Get().Warning("Settings %s:%d: %s inherits %s once too often (%u layers to search); base "
            "ignored", VPrintableText(sourceName).c_str(), lineNumber, VPrintableText(heirName).c_str(),
                VPrintableText(baseName).c_str(), lookupLayers);
        return;
    }
    auto joined = std::make_unique<cSettingsGroup::cLayer>();
    joined->over = baseKeys;
    joined->under = ownKeys;
    joined->lookupLayers = lookupLayers;
    heir.mInherited = joined.get();
    heir.mBase = &base;
    mLayers.push_back(std::move(joined));
}

const char* cSettingsDatabase::InternOwned(const char* text)
{
    const auto [entry, inserted] = mStringPool.try_emplace(cStringKey64(text), text);
    return entry->second;
}

const char* cSettingsDatabase::InternString(const char* text)
{
    if (!text)
        text = "";
    const cStringKey64 key(text);
    const auto found = mStringPool.find(key);
    if (found != mStringPool.end())
        return found->second;

    const size_t length = strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    memcpy(copy.get(), text, length + 1);
    const char* owned = copy.get();
    mTextBuffers.push_back(std::move(copy));
    mStringPool.emplace(key, owned);
    return owned;
}

cSettingsGroup* cSettingsDatabase::FindGroup(const char* name, size_t length)
{
    const auto found = mGroups.find(cStringKey64(name, static_cast<int>(length)));
    return found != mGroups.end() ? &found->second.group : nullptr;
}

cSettingsGroup* cSettingsDatabase::FindPlatformGroup(const char* name, size_t length)
{
    const size_t suffixLength = static_cast<size_t>(mPlatformSuffix.GetLength());
    char shortName[256];
    std::string longName;
    char* joined = shortName;
    if (length + suffixLength >= sizeof(shortName))
    {
        longName.resize(length + suffixLength);
        joined = longName.data();
    }
    memcpy(joined, name, length);
    memcpy(joined + length, mPlatformSuffix.AsChar(), suffixLength);
    return FindGroup(joined, length + suffixLength);
}

cSettingsGroup& cSettingsDatabase::CreateGroup(const char* ownedName)
{
    const auto [entry, inserted] = mGroups.try_emplace(cStringKey64(ownedName), ownedName, *this);
    return entry->second.group;
}

cSettingsGroup& cSettingsDatabase::GetGroup(const char* name)
{
    if (!name)
        name = "";
    const size_t length = strlen(name);
    if (cSettingsGroup* group = FindPlatformGroup(name, length))
        return *group;
    if (cSettingsGroup* group = FindGroup(name, length))
        return *group;

    // Created so the lookup is recorded once per load, and so its getters fail like absent keys.
    if (mLoaded && gReportMissingSettingsGroups)
        mMissingGroups.emplace_back(name);
    return CreateGroup(InternString(name));
}

bool cSettingsDatabase::HasGroup(const char* name) const
{
    return mGroups.find(cStringKey64(name)) != mGroups.end();
}

void cSettingsDatabase::ReportMissingGroups()
{
    for (const VString& name : mMissingGroups)
        DebugLog("Missing Settings Group: %s", name.AsChar());
    mMissingGroups.clear();
}

void cSettingsDatabase::FindGroupsWithKeyValue(const char* key, const char* value, std::vector<VString>& names) const
{
    if (!value)
        value = "";
    for (const auto& [groupKey, entry] : mGroups)
    {
        const char* found = entry.group.FindValue(key);
        if (found && found[0] != '\0' && strcmp(found, value) == 0)
            names.emplace_back(entry.name);
    }
}

#pragma once
#include "core/cSettingsGroup.h"
#include "core/cStringKey64.h"

#include "Vision/VString.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

class cSettingsDatabase;

// Told when a database has read all its files, before it counts as loaded; the game
// manager uses it to re-read what it keeps from the main settings (watermark, input maps).
class iSettingsLoadListener
{
public:
    virtual void OnSettingsLoaded(cSettingsDatabase& database) = 0;

protected:
    ~iSettingsLoadListener() = default;
};

// When false, groups looked up but missing are not recorded for ReportMissingGroups; a
// lookup that may legitimately find nothing switches it off around the call.
extern bool gReportMissingSettingsGroups;

// Tunables read from the settings text files (lines "Group.Key = value"), answering lookups
// by group and key name. The game manager owns two: the main settings and the trees. Each
// database owns all texts its groups point at; nothing is shared between databases, so one
// can be reloaded while the other is in use. Main thread only.
class cSettingsDatabase
{
public:
    enum class eFileSet
    {
        MAIN,   // data\settings.txt and the eighteen skerrow_*.txt files after it
        TREES,  // data\skerrow_trees.txt
    };

    explicit cSettingsDatabase(eFileSet files);
    ~cSettingsDatabase();
    cSettingsDatabase(const cSettingsDatabase&) = delete;
    cSettingsDatabase& operator=(const cSettingsDatabase&) = delete;

    // Reads the set's files in order (later keys replace earlier ones), tells the listener,
    // then counts as loaded. Does nothing while loaded; missing files add nothing.
    void Load();
    void Reload();
    bool IsLoaded() const { return mLoaded; }
    void SetLoadListener(iSettingsLoadListener* listener) { mLoadListener = listener; }

    // Reads one file through the engine's current file manager; false when it could not be
    // opened or read (nothing is added then).
    bool LoadFile(const char* fileName, bool clearFirst);
    // Parses settings text as if it were a file's; `sourceName` names it in warnings.
    void LoadText(const char* bytes, size_t byteCount, const char* sourceName);

    // Removes every group, text and pooled string; the missing-group list is kept.
    void Clear();

    // The group "name.Win32" when it exists, else "name"; a missing group is created empty
    // (and, once loaded, recorded for ReportMissingGroups). Never fails.
    cSettingsGroup& GetGroup(const char* name);
    bool HasGroup(const char* name) const;  // exactly this name, no platform rule

    // The database's own copy of the text: the first stored text with the same key. The
    // caller's text is copied when new, so it need not outlive the call.
    const char* InternString(const char* text);

    // Hands each recorded missing group name to the debug trace, then forgets them.
    void ReportMissingGroups();
    void ClearMissingGroups() { mMissingGroups.clear(); }

    // Appends, in the database's order, the name of each group whose value of `key` is a
    // non-empty text equal to `value`.
    void FindGroupsWithKeyValue(const char* key, const char* value, std::vector<VString>& names) const;

private:
    struct cGroupEntry
    {
        cGroupEntry(const char* groupName, cSettingsDatabase& owner) : name(groupName), group(owner) {}
        const char* name;       // owned by this database
        cSettingsGroup group;
    };

    void ParseText(char* text, size_t byteCount, const char* sourceName);
    void ParseLine(char* line, const char* sourceName, int lineNumber);
    const char* InternOwned(const char* text);                      // text already in our storage
    cSettingsGroup* FindGroup(const char* name, size_t length);     // exact name, no creation
    cSettingsGroup* FindPlatformGroup(const char* name, size_t length);
    cSettingsGroup& CreateGroup(const char* ownedName);
    const cSettingsGroup::cLayer* Freeze(cSettingsGroup& group);
    void Inherit(cSettingsGroup& heir, const char* heirName, cSettingsGroup& base, const char* baseName,
        const char* sourceName, int lineNumber);

    // Longer than any chain of unit or weapon classes; a hostile file cannot make lookups crawl.
    static constexpr int MAX_BASE_CHAIN_DEPTH = 64;
    // Inheriting one group over and over piles up layers without deepening the chain.
    static constexpr uint32_t MAX_LOOKUP_LAYERS = 4 * MAX_BASE_CHAIN_DEPTH;

    std::map<cStringKey64, cGroupEntry> mGroups;
    std::vector<VString> mMissingGroups;        // looked up after loading and not found
    VString mPlatformSuffix;                    // ".Win32": groups with it win over plain ones
    bool mLoaded = false;
    std::map<cStringKey64, const char*> mStringPool;
    std::vector<std::unique_ptr<char[]>> mTextBuffers;  // file texts and copied strings
    std::vector<std::unique_ptr<cSettingsGroup::cLayer>> mLayers;   // frozen keys that groups inherit
    eFileSet mFiles;
    iSettingsLoadListener* mLoadListener = nullptr;
};

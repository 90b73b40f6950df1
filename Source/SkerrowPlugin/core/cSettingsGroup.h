#pragma once
#include "core/cStringKey64.h"

#include <cstdint>
#include <map>

class cSettingsDatabase;
class VString;
class VisVector_cl;

// One settings group: key name -> value text, with typed readers. The database that holds
// the group owns every text it points at, so a pointer from GetString lives until that
// database is cleared or reloaded.
//
// Typed getters read the value the way the C library's formatted scan does ("%f", "%d",
// "%f/%f/%f"): leading blanks are skipped and text after the last number is ignored. An
// absent key, an empty value or a failed parse answers false and leaves `out` untouched,
// so callers keep their defaults; `out` may be null to ask only whether the value reads.
// Floats that are not finite do not read.
class cSettingsGroup
{
public:
    explicit cSettingsGroup(cSettingsDatabase& owner) : mOwner(&owner) {}

    const char* GetString(const char* key) const;                 // "" when absent, never null
    int GetControlCode(const char* key, int defaultCode) const;   // default when absent or empty
    bool GetVector3(const char* key, VisVector_cl* out) const;    // "x/y/z"; w becomes 1
    bool GetVector4(const char* key, VisVector_cl* out) const;    // "x/y/z/w"
    bool GetVString(const char* key, VString* out) const;         // true when not empty
    bool GetFloat(const char* key, float* out) const;
    // Up to eleven "/"-separated floats overwrite the first entries of `outEleven` (an array
    // of 11); true whenever the value is not empty, even when no number reads.
    bool GetFloatArray11(const char* key, float* outEleven) const;
    bool GetUnsigned(const char* key, unsigned int* out) const;   // a leading '-' wraps, as "%u" does
    bool GetInt(const char* key, int* out) const;                 // beyond the int range does not read
    bool GetBool(const char* key, bool* out) const;               // an integer; non-zero is true

    // Stores or replaces a key in memory only. Texts the database does not hold yet are
    // copied into it, so the caller's texts need not outlive the call.
    void SetString(const char* key, const char* value);

    // Every key `other` shows (its own and inherited ones) is stored here, replacing keys of
    // the same name.
    void CopyFrom(const cSettingsGroup& other);

private:
    friend class cSettingsDatabase;

    struct cEntry
    {
        const char* key;    // the key's text, as first stored
        const char* value;
    };
    using tValues = std::map<cStringKey64, cEntry>;

    // Keys frozen when a group was inherited from: shared by every heir, never changed again,
    // owned by the database. A lookup tries `values`, then `over`, then `under`.
    struct cLayer
    {
        tValues values;
        const cLayer* over = nullptr;
        const cLayer* under = nullptr;
        uint32_t lookupLayers = 1;   // layers a lookup of an absent key visits below this one
    };

    const char* FindValue(const char* key) const;           // null when absent
    void StoreOwned(const char* key, const char* value);    // both already owned by mOwner
    void CollectVisible(tValues& visible) const;

    tValues mValues;                      // set in this group since it last inherited
    const cLayer* mInherited = nullptr;   // below mValues: what it inherited and had before
    const cSettingsGroup* mBase = nullptr;   // the group it last inherited from, for chain checks
    cSettingsDatabase* mOwner;  // the database whose storage holds the texts
};

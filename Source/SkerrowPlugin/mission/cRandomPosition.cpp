/*
 * Keeps a registry of level points by object key and draws random positions from it. Points enter
 * when they are loaded or their scene variables are applied, and leave in their destructor or when
 * the registry is cleared. The pick functions split a name list, gather the points of every name
 * into a list of their own and draw from that with the global generator, so picking never alters
 * the registry.
 */
#include "mission/cRandomPosition.h"

#include "SkerrowModule.h"
#include "core/cMersenneTwister.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
using tRegistry = std::map<VString, std::vector<cRandomPosition*>>;

tRegistry& Registry()
{
    // Built on first use, so a point can register without depending on the order in which static
    // objects are set up.
    static tRegistry registry;
    return registry;
}

// The candidate points of a name list, in registry order per name.
std::vector<cRandomPosition*> Candidates(const char* names)
{
    std::vector<cRandomPosition*> candidates;
    const char* cursor = names ? names : "";
    while (*cursor)
    {
        // Runs of separators are skipped together, so "a, b;" gives a and b. After the last
        // separator the length is 0 and the loop ends.
        const size_t skip = std::strspn(cursor, " ,;");
        cursor += skip;
        const size_t length = std::strcspn(cursor, " ,;");
        if (length == 0)
            break;
        const VString name(cursor, static_cast<int>(length));
        const std::vector<cRandomPosition*>& points = cRandomPosition::Find(name.AsChar());
        candidates.insert(candidates.end(), points.begin(), points.end());
        cursor += length;
    }
    return candidates;
}
}

// Abstract: only the concrete level shapes are created.
VTypedObject* cRandomPosition::CreateObject() { return nullptr; }
V_IMPLEMENT_TYPE_RECORD_(cRandomPosition, VisBaseEntity_cl, nullptr, 0, &gSkerrowModule)
V_START_VAR_TABLE(cRandomPosition, VisBaseEntity_cl, "cRandomPosition", 0, "")
V_END_VAR_TABLE

cRandomPosition::~cRandomPosition() { Unregister(this); }

void cRandomPosition::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    // A failed load leaves the point unlisted.
    if (archive.IsLoading() && !archive.HasError())
        Register(this);
}

void cRandomPosition::OnSceneVariablesApplied() { Register(this); }

void cRandomPosition::Register(cRandomPosition* position)
{
    if (!position)
        return;
    // The index operator creates the list for a key seen for the first time.
    std::vector<cRandomPosition*>& list = Registry()[VString(position->GetObjectKey())];
    if (std::find(list.begin(), list.end(), position) == list.end())
        list.push_back(position);
}

void cRandomPosition::Unregister(const cRandomPosition* position)
{
    // Searches every list by pointer and does not ask for the object key, so it does not depend on
    // the key still being the one used at registration. Emptied lists are erased, which keeps
    // GetRegisteredKeyCount to keys that have points.
    tRegistry& registry = Registry();
    for (auto it = registry.begin(); it != registry.end();)
    {
        std::erase(it->second, position);
        it = it->second.empty() ? registry.erase(it) : std::next(it);
    }
}

void cRandomPosition::ClearRegistry() { Registry().clear(); }

const std::vector<cRandomPosition*>& cRandomPosition::Find(const char* key)
{
    // Unknown keys share this empty list, so the reference returned is valid either way. A
    // reference to a real list lasts only until that key is erased or the registry is cleared.
    static const std::vector<cRandomPosition*> none;
    const tRegistry& registry = Registry();
    const auto found = registry.find(VString(key ? key : ""));
    return found == registry.end() ? none : found->second;
}

int cRandomPosition::GetRegisteredKeyCount() { return static_cast<int>(Registry().size()); }

int PickRandomPositions(const char* names, int count, std::vector<VisVector_cl>& positions)
{
    std::vector<cRandomPosition*> candidates = Candidates(names);
    int added = 0;
    while (added < count && !candidates.empty())
    {
        const uint32_t pick = cMersenneTwister::Global().NextBelow(static_cast<uint32_t>(candidates.size()));
        positions.push_back(candidates[pick]->GetRandomPosition());
        // The last candidate fills the gap, so no entry is drawn twice: picking index 1 of A, B,
        // C, D leaves A, D, C.
        candidates[pick] = candidates.back();
        candidates.pop_back();
        ++added;
    }
    return added;
}

bool PickRandomPosition(const char* names, VisVector_cl& position)
{
    const std::vector<cRandomPosition*> candidates = Candidates(names);
    // Returns before drawing, so an empty result does not advance the global generator.
    if (candidates.empty())
        return false;
    const uint32_t pick = cMersenneTwister::Global().NextBelow(static_cast<uint32_t>(candidates.size()));
    position = candidates[pick]->GetRandomPosition();
    return true;
}

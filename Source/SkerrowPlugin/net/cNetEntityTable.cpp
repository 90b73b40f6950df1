/*
 * Maps entities to network ids and back. An array indexed by id gives the entity, and the entity's
 * own cNetIdentity gives its id, so StoreId writes both. Local ids come from a linked free list:
 * TakeFreeSlot pops its head and FreeId appends to its tail. The constructor installs the message
 * stream's two lookups and calls Reset, which builds that list before an id can be taken.
 */
#include "net/cNetEntityTable.h"

#include "msggen/msGenUnregisterEntityID.h"
#include "net/cMsgStream.h"
#include "net/cNetIdentity.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"

#include "Vision/VisBaseEntity_cl.h"

#include <algorithm>

namespace
{
// Slots 1 to 16383 are usable, as slot 0 stays reserved.
constexpr uint32_t LAST_SLOT = NET_ID_SLOTS_PER_PEER - 1;

// A cross-cast from the engine base to the second base; null when the entity has no such base.
cNetIdentity* IdentityOf(VisBaseEntity_cl* entity) { return dynamic_cast<cNetIdentity*>(entity); }
const cNetIdentity* IdentityOf(const VisBaseEntity_cl* entity) { return dynamic_cast<const cNetIdentity*>(entity); }
bool IsInTable(uint32_t id) { return id != 0 && id < NET_ID_COUNT; }
// Id 32773 lies in peer 2's range and gives slot 5.
uint32_t SlotOf(uint32_t id) { return id % NET_ID_SLOTS_PER_PEER; }

// What the message stream asks of the table, for whichever table is current.
uint32_t StreamNetIdOf(const VisBaseEntity_cl* entity)
{
    // Looked up on each call, so the installed function pointer answers 0 once no table is
    // current.
    const cNetEntityTable* table = cNetEntityTable::Instance();
    return table ? table->GetId(entity) : 0;
}

VisBaseEntity_cl* StreamEntityOf(uint32_t id)
{
    const cNetEntityTable* table = cNetEntityTable::Instance();
    return table ? table->GetPhysXEntity(id) : nullptr;
}

// The temporary id is dropped one step later on the peer that owns it, so messages
// already on their way under it still find the entity.
void SendUnregister(VisBaseEntity_cl* entity, uint32_t id)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    cMsgUnregisterEntityID* msg = CreateMsgUnregisterEntityID();
    if (!msg)
        return;
    msg->mUnregisterID = id;
    // One fixed step rounds to a delay of one frame.
    network->SendDelayed(entity, msg, cNetworkManager::TARGET_ENTITY_OWNER, network->GetFixTimeStep());
}
}

cNetEntityTable::cNetEntityTable(const cNetworkPlayerManager* players)
    : mPlayers(players),
      mEntries(std::make_unique<VisBaseEntity_cl*[]>(NET_ID_COUNT)),
      mNextFree(std::make_unique<uint32_t[]>(NET_ID_SLOTS_PER_PEER)),
      mHandedOut(std::make_unique<bool[]>(NET_ID_SLOTS_PER_PEER))
{
    cMsgStream::sNetIdOfEntity = &StreamNetIdOf;
    cMsgStream::sEntityOfNetId = &StreamEntityOf;
    Reset(false);
}

cNetEntityTable::~cNetEntityTable() = default;

uint32_t cNetEntityTable::GetLocalPeerIndex() const { return mPlayers ? mPlayers->GetLocalPeerIndex() : 0; }

// Identities inside the entities are not touched: one that outlives the reset still reports its
// old id through GetId.
void cNetEntityTable::Reset(bool unregisterEnabled)
{
    std::fill_n(mEntries.get(), NET_ID_COUNT, nullptr);
    std::fill_n(mHandedOut.get(), NET_ID_SLOTS_PER_PEER, false);
    mNextFree[0] = 0;
    // Links 1 to 2, 2 to 3 and so on up to 16383; link 0 ends the list.
    for (uint32_t slot = 1; slot < LAST_SLOT; ++slot)
        mNextFree[slot] = slot + 1;
    mNextFree[LAST_SLOT] = 0;
    mFreeHead = 1;
    mFreeTail = LAST_SLOT;
    mAllocated = 0;
    std::fill(std::begin(mLoadCounters), std::end(mLoadCounters), 1u);
    // Restarted with the ids, so every peer hands the level's entities to the same owners.
    mLoadOwnerTurn = 1;
    mUnregisterEnabled = unregisterEnabled;
}

// Returns 0 and changes nothing when the list is empty.
uint32_t cNetEntityTable::TakeFreeSlot()
{
    const uint32_t slot = mFreeHead;
    if (slot == 0)
        return 0;
    mFreeHead = mNextFree[slot];
    if (mFreeHead == 0)
        mFreeTail = 0;
    mNextFree[slot] = 0;
    mHandedOut[slot] = true;
    ++mAllocated;
    return slot;
}

// The id must already be checked against the table. The entity's former entry is left filled.
void cNetEntityTable::StoreId(VisBaseEntity_cl* entity, uint32_t id)
{
    mEntries[id] = entity;
    if (cNetIdentity* identity = IdentityOf(entity))
        identity->mNetId = id;
}

// Returns the slot, not the id: peer 1 with slot 5 stores id 16389 and returns 5.
uint32_t cNetEntityTable::Register(VisBaseEntity_cl* entity)
{
    const uint32_t slot = TakeFreeSlot();
    if (slot == 0)
        return 0;
    StoreId(entity, GetLocalPeerIndex() * NET_ID_SLOTS_PER_PEER + slot);
    return slot;
}

uint32_t cNetEntityTable::AllocateId()
{
    const uint32_t slot = TakeFreeSlot();
    return slot == 0 ? 0 : GetLocalPeerIndex() * NET_ID_SLOTS_PER_PEER + slot;
}

bool cNetEntityTable::SetAt(VisBaseEntity_cl* entity, uint32_t id)
{
    if (!IsInTable(id))
        return false;
    StoreId(entity, id);
    return true;
}

uint32_t cNetEntityTable::RegisterLoaded(VisBaseEntity_cl* entity, uint32_t peer)
{
    if (peer >= NET_ID_PEER_COUNT)
        return 0;
    // Owner and other peers agree only while the owner's free list has served nothing but loaded
    // entities since Reset: both then start at slot 1 and count up together.
    const uint32_t counted = mLoadCounters[peer];
    const uint32_t slot = peer == GetLocalPeerIndex() ? TakeFreeSlot() : counted;
    if (slot == 0 || slot > LAST_SLOT)
        return 0;
    mLoadCounters[peer] = counted + 1;
    const uint32_t id = peer * NET_ID_SLOTS_PER_PEER + slot;
    StoreId(entity, id);
    return id;
}

int cNetEntityTable::ChooseLoadOwner(uint32_t peerCount)
{
    if (peerCount == 0)
        return -1;
    // With two peers the turn starts at 1, giving owners 1, 0, 1, 0.
    return static_cast<int>(mLoadOwnerTurn++ % peerCount);
}

uint32_t cNetEntityTable::GetId(const VisBaseEntity_cl* entity) const
{
    const cNetIdentity* identity = entity ? IdentityOf(entity) : nullptr;
    return identity ? identity->mNetId : 0;
}

bool cNetEntityTable::RunsOnAllPeers(const VisBaseEntity_cl* entity) const
{
    const cNetIdentity* identity = entity ? IdentityOf(entity) : nullptr;
    return identity && identity->RunsOnAllPeers();
}

VisBaseEntity_cl* cNetEntityTable::Get(uint32_t id) const { return IsInTable(id) ? mEntries[id] : nullptr; }

VisBaseEntity_cl* cNetEntityTable::GetPhysXEntity(uint32_t id) const
{
    VisBaseEntity_cl* entity = Get(id);
    return entity && IdentityOf(entity) ? entity : nullptr;
}

// Leaves the entry itself to the caller. The handed-out flag stops a second call from linking the
// slot twice, and appending at the tail makes a freed id the last to be reused.
void cNetEntityTable::FreeId(uint32_t id)
{
    const uint32_t slot = SlotOf(id);
    if (!IsInTable(id) || slot == 0 || NetIdOwnerPeer(id) != GetLocalPeerIndex() || !mHandedOut[slot])
        return;
    // The slot ends the list; a stale link would hand out slots still in use.
    mHandedOut[slot] = false;
    mNextFree[slot] = 0;
    if (mFreeHead == 0)
        mFreeHead = slot;
    else
        mNextFree[mFreeTail] = slot;
    mFreeTail = slot;
    --mAllocated;
}

void cNetEntityTable::Unregister(VisBaseEntity_cl* entity)
{
    cNetIdentity* identity = entity ? IdentityOf(entity) : nullptr;
    if (!identity)
        return;
    // An entity that runs on all peers is filed under both its local id and its owner's id.
    for (const uint32_t id : {identity->mNetId, identity->mPrevNetId})
    {
        // An entry that meanwhile names another entity is left alone.
        if (!IsInTable(id) || mEntries[id] != entity)
            continue;
        // A dying entity must never stay reachable, even while its id is kept.
        mEntries[id] = nullptr;
        if (mUnregisterEnabled)
            FreeId(id);
    }
    if (!mUnregisterEnabled)
        return;
    identity->mNetId = 0;
    identity->mPrevNetId = 0;
}

void cNetEntityTable::ClearEntry(uint32_t id)
{
    if (!IsInTable(id))
        return;
    mEntries[id] = nullptr;
    FreeId(id);
}

void cNetEntityTable::RunOnAllPeers(VisBaseEntity_cl* entity)
{
    cNetIdentity* identity = entity ? IdentityOf(entity) : nullptr;
    if (!identity || identity->mPrevNetId != 0)
        return;
    // Register overwrites mNetId, so the owner's id is read first; its entry stays filled.
    const uint32_t ownerId = identity->mNetId;
    if (Register(entity) == 0)
        return;  // no local id left: it stays with its owner
    identity->mPrevNetId = ownerId;
}

void cNetEntityTable::RunOnOwnerOnly(VisBaseEntity_cl* entity)
{
    cNetIdentity* identity = entity ? IdentityOf(entity) : nullptr;
    if (!identity || identity->mPrevNetId == 0)
        return;
    // Sent before the id is restored: the send resolves the owner from the current id, which is
    // the temporary local one.
    SendUnregister(entity, identity->mNetId);
    identity->mNetId = identity->mPrevNetId;
    identity->mPrevNetId = 0;
}

void cNetEntityTable::ChangeId(VisBaseEntity_cl* entity, uint32_t newId)
{
    if (!entity || !IsInTable(newId))
        return;
    // Read before StoreId overwrites it. An old id from another peer's range is not unregistered
    // here.
    const uint32_t oldId = GetId(entity);
    StoreId(entity, newId);
    if (oldId != 0 && oldId != newId && NetIdOwnerPeer(oldId) == GetLocalPeerIndex())
        SendUnregister(entity, oldId);
}

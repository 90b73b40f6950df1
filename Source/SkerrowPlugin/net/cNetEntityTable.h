#pragma once

#include "core/tGlobalInstance.h"

#include <cstdint>
#include <memory>

class VisBaseEntity_cl;
class cNetIdentity;
class cNetworkPlayerManager;

constexpr uint32_t NET_ID_SLOTS_PER_PEER = 16384;  // slot 0 of each range is never handed out
constexpr uint32_t NET_ID_PEER_COUNT = 4;
constexpr uint32_t NET_ID_COUNT = NET_ID_SLOTS_PER_PEER * NET_ID_PEER_COUNT;

// The peer whose range an id lies in: the one that handed it out.
constexpr uint32_t NetIdOwnerPeer(uint32_t id) { return id >> 14; }

// Names entities across peers: id = peer index * 16384 + slot, 0 = no entity. Level
// entities get their ids in load order, so every peer agrees on them; entities made in
// play take a slot from the local peer's free list (first in, first out). Owned by the
// network manager. Ids arriving from the wire are checked against the table's range.
class cNetEntityTable : public tGlobalInstance<cNetEntityTable>
{
public:
    // The players answer which peer is local; without them the local peer is 0.
    explicit cNetEntityTable(const cNetworkPlayerManager* players);
    ~cNetEntityTable();
    cNetEntityTable(const cNetEntityTable&) = delete;
    cNetEntityTable& operator=(const cNetEntityTable&) = delete;

    // Forgets every entry, refills the free list and restarts the load counters and the
    // load-owner turn. While unregistering is disabled, destroyed entities keep their ids.
    void Reset(bool unregisterEnabled);

    // A fresh id of the local peer for the entity; returns its slot, 0 when the local
    // range is used up (nothing is stored then).
    [[nodiscard]] uint32_t Register(VisBaseEntity_cl* entity);
    // A fresh id of the local peer, stored nowhere; 0 when the range is used up.
    [[nodiscard]] uint32_t AllocateId();
    // Stores the entity under an id another peer handed out. False for id 0 or an id
    // outside the table: the wire's way of saying "no entity".
    bool SetAt(VisBaseEntity_cl* entity, uint32_t id);
    // A level entity owned by `peer`: the owner's next slot in load order, which every
    // peer computes alike. Returns the id, 0 for a bad peer or a used-up range.
    uint32_t RegisterLoaded(VisBaseEntity_cl* entity, uint32_t peer);
    // The owner of the next networked level entity when `peerCount` peers play: the
    // peers take turns in load order; -1 without peers.
    int ChooseLoadOwner(uint32_t peerCount);

    // True while every peer simulates the entity under an id of its own.
    bool RunsOnAllPeers(const VisBaseEntity_cl* entity) const;
    // 0 for null and for anything that carries no network identity.
    uint32_t GetId(const VisBaseEntity_cl* entity) const;
    // The entity under an id; null for 0, an empty entry or an id outside the table.
    VisBaseEntity_cl* Get(uint32_t id) const;
    // As Get, but only an entity that carries a network identity (a physics entity).
    VisBaseEntity_cl* GetPhysXEntity(uint32_t id) const;

    // Gives a local id's slot back; ids of other peers and slots not handed out are ignored.
    void FreeId(uint32_t id);
    // The entity's destructor calls this.
    void Unregister(VisBaseEntity_cl* entity);
    // Empties one entry; when the id is the local peer's and still handed out, its slot
    // goes back to the free list too, so temporary ids do not leak.
    void ClearEntry(uint32_t id);

    // Switches an entity to being simulated by every peer, under a local id of its own.
    void RunOnAllPeers(VisBaseEntity_cl* entity);
    // Back to its owner's id; the temporary id is dropped one step later.
    void RunOnOwnerOnly(VisBaseEntity_cl* entity);
    // Moves the entity to a new id (ids outside the table are refused).
    void ChangeId(VisBaseEntity_cl* entity, uint32_t newId);

    void ClearChecksum() { mLoadedChecksum = 0; }
    uint32_t GetChecksum() const { return mLoadedChecksum; }
    bool IsUnregisterEnabled() const { return mUnregisterEnabled; }
    uint32_t GetAllocatedCount() const { return mAllocated; }
    uint32_t GetLocalPeerIndex() const;

private:
    uint32_t TakeFreeSlot();
    void StoreId(VisBaseEntity_cl* entity, uint32_t id);

    const cNetworkPlayerManager* mPlayers;
    std::unique_ptr<VisBaseEntity_cl*[]> mEntries;   // NET_ID_COUNT, by id
    std::unique_ptr<uint32_t[]> mNextFree;           // NET_ID_SLOTS_PER_PEER, by slot; 0 ends the list
    std::unique_ptr<bool[]> mHandedOut;              // local slots taken and not given back
    uint32_t mFreeHead = 0;
    uint32_t mFreeTail = 0;
    uint32_t mAllocated = 0;
    uint32_t mLoadCounters[NET_ID_PEER_COUNT] = {};
    uint32_t mLoadOwnerTurn = 1;
    bool mUnregisterEnabled = false;
    uint32_t mLoadedChecksum = 0;
};

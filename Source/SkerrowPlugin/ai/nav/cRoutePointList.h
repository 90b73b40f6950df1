#pragma once
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cMsgStream;

// One place on a route: where to go, which way to face there (zero for no prescribed facing)
// and three small words (0 on plain points): the terrain mode, the producer's marker, and the
// cover flags in the low byte of the third with a byte carried along in its high byte.
struct cRoutePoint
{
    static constexpr int16_t TERRAIN_MODE_OFF_GROUND = 1;   // not on the ground: no terrain following
    static constexpr uint8_t COVER_FIRST_POINT = 1;
    static constexpr uint8_t COVER_LAST_POINT = 2;

    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mFacing{0.0f, 0.0f, 0.0f, 1.0f};
    uint16_t mFlags[3] = {0, 0, 0};

    int16_t GetTerrainMode() const { return static_cast<int16_t>(mFlags[0]); }
    void SetTerrainMode(int16_t mode) { mFlags[0] = static_cast<uint16_t>(mode); }
    int16_t GetMarker() const { return static_cast<int16_t>(mFlags[1]); }
    void SetMarker(int16_t marker) { mFlags[1] = static_cast<uint16_t>(marker); }
    uint8_t GetCoverFlags() const { return static_cast<uint8_t>(mFlags[2] & 0xFFu); }
    void SetCoverFlags(uint8_t flags) { mFlags[2] = static_cast<uint16_t>((mFlags[2] & 0xFF00u) | flags); }
    uint8_t GetExtraByte() const { return static_cast<uint8_t>(mFlags[2] >> 8); }
    void SetExtraByte(uint8_t value) { mFlags[2] = static_cast<uint16_t>((mFlags[2] & 0x00FFu) | (value << 8)); }

    // On the message stream: the position, the low byte of each word, and the facing only
    // when bit 0 of the second word asks for it (19 or 35 bytes). A read that runs past the
    // stream's end fails and leaves the point as it was; a facing not sent is kept.
    static constexpr uint16_t FACING_SENT = 1;
    [[nodiscard]] bool Write(cMsgStream& stream) const;
    [[nodiscard]] bool Read(cMsgStream& stream);
};

// A route of at most 128 points in fixed storage; the moves of a unit are assembled in such
// lists and its driver follows one. Nothing is allocated; slots past the count hold the
// default point.
class cRoutePointList
{
public:
    static constexpr uint32_t CAPACITY = 128;

    cRoutePointList() = default;
    ~cRoutePointList() { Clear(); }
    cRoutePointList(const cRoutePointList&) = default;
    cRoutePointList& operator=(const cRoutePointList&) = default;

    void Clear();
    // Later points move down by one. An index at or past the count changes nothing.
    void RemoveAt(uint32_t index);
    // Copies the point into the next slot; false (nothing changed) when the list is full.
    [[nodiscard]] bool AddPoint(const cRoutePoint& point);
    // Appends the other list's points in order while there is room; the number appended.
    uint32_t AddPoints(const cRoutePointList& other);

    uint32_t GetCount() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    bool IsFull() const { return mCount == CAPACITY; }
    // Any slot, used or not; null outside the storage.
    const cRoutePoint* GetPoint(uint32_t index) const { return index < CAPACITY ? &mPoints[index] : nullptr; }
    cRoutePoint* GetPoint(uint32_t index) { return index < CAPACITY ? &mPoints[index] : nullptr; }

private:
    cRoutePoint mPoints[CAPACITY];
    uint32_t mCount = 0;
};

// A driver's route is a route point list.
using cRoute = cRoutePointList;

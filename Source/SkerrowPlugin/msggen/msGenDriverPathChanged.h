#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

class cMsgStream;

// One point of a driver's route as the message carries it: the drivers' route point
// record, of which the three words travel as their low bytes.
struct cMsgRoutePoint
{
    static constexpr uint16_t HAS_FACING = 1;   // bit of mFlags: mFacing travels too

    [[nodiscard]] bool Write(cMsgStream& stream) const;
    // Reads into a point at its defaults; mFacing is read only when the flags ask for it.
    [[nodiscard]] bool Read(cMsgStream& stream);

    VisVector_cl mPosition;
    VisVector_cl mFacing;         // the direction to face at the point
    uint16_t mFirstWord = 0;
    uint16_t mFlags = 0;
    uint16_t mThirdWord = 0;
};

// A unit's driver took a new route on the peer that simulates it. Nothing sends it.
class cMsgDriverPathChanged : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgDriverPathChanged, 26)

    static constexpr uint32_t MAX_PATH_POINTS = 5;

    // False, with nothing changed, once the message holds MAX_PATH_POINTS points.
    [[nodiscard]] bool AddPathPoint(const cMsgRoutePoint& point);

    VisVector_cl mUnitPosition;                     // the unit on the sending peer
    cMsgRoutePoint mPathPoints[MAX_PATH_POINTS];
    uint32_t mPathPointCount = 0;
};

[[nodiscard]] cMsgDriverPathChanged* CreateMsgDriverPathChanged();

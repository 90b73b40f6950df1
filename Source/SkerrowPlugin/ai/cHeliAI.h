#pragma once
#include "ai/cAiUnit.h"
#include "entities/cEntityHandle.h"

class cHeliDriver;
class cHeliClass;

#include <vector>

class cMsgAllSoldiersInTransporter;
class cMsgHeliTransportCompleted;
class cMsgSetHeliTransportState;
struct cHeliTransportComponent;

// The helicopter unit: enemy and allied helicopters and the player's own.
class cHeliAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cHeliAI)
    V_DECLARE_VARTABLE(cHeliAI)

public:
    static constexpr float DEFAULT_RANGE = 1400.0f;

    explicit cHeliAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    // Helicopters share a cHeliClass per settings key.
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    const cHeliClass* GetHeliClass() const;
    const char* GetDefaultSettingsKey() const override { return "Apache"; }
    // A helicopter keeps its height in its area.
    bool PlacesOnAreaGround() const override { return false; }
    const char* GetEntityClassName() const override { return "Unit_Helicopter"; }

    bool StartsAsLanded() const { return mStartAsLanded != 0; }

    // The driver when it is a helicopter driver; null otherwise.
    cHeliDriver* GetHeliDriver() const;
    // The winch's load and errands, null when none or gone: the entity hanging on the winch,
    // the area to drop it into, the entity to winch up. The winch and the script commands
    // set them; nothing does yet, so they answer none in play.
    cRefTargetEntity* GetWinchedEntity() const { return mWinchedEntity.Get(); }
    cRefTargetEntity* GetDropTarget() const { return mDropTarget.Get(); }
    cRefTargetEntity* GetWinchUpTarget() const { return mWinchUpTarget.Get(); }
    void SetWinchedEntity(const cRefTargetEntity* entity) { mWinchedEntity.Set(entity); }
    void SetDropTarget(const cRefTargetEntity* area) { mDropTarget.Set(area); }
    void SetWinchUpTarget(const cRefTargetEntity* entity) { mWinchUpTarget.Set(entity); }
    // Transport side. The transport maneuver's state stands in for the helicopter driver's
    // until it flies one: a started transport hovers where the helicopter is (3), and a
    // transport that finishes ends it (5).
    static constexpr int32_t MANEUVER_NONE = -1;
    static constexpr int32_t MANEUVER_IN_POSITION = 3;
    static constexpr int32_t MANEUVER_DONE = 5;
    static constexpr int32_t TRANSPORT_COLLISION_GROUP = 18;
    void SetTransportManeuverState(int32_t state) { mTransportManeuverState = state; }
    int32_t GetTransportManeuverState() const { return mTransportManeuverState; }
    bool IsTransportInPosition() const { return mTransportManeuverState == MANEUVER_IN_POSITION; }
    bool IsTransportManeuverOver() const
    {
        return mTransportManeuverState == MANEUVER_NONE || mTransportManeuverState == MANEUVER_DONE;
    }
    bool IsDropWinchHovering() const { return IsTransportInPosition(); }
    float GetRotorSpeed() const { return mRotorSpeed; }
    void SetRotorSpeed(float speed) { mRotorSpeed = speed; }

    // Starts or restarts the transport: state 0, an empty list, the behaviour held back.
    // False when the transport manager is full.
    bool StartTransport(cAiArea* area, int mode, float height);
    // False, adding nothing, once 12 are listed or without a transport.
    bool AddTransportSoldier(cAiUnit* unit);
    cHeliTransportComponent* GetTransportRecord();
    void RemoveTransportRecord(bool force);
    // The rope soldiers slide down: made with its first user, released with its last.
    VisBaseEntity_cl* GetOrCreateRopeEntity();
    VisBaseEntity_cl* GetRopeEntity() const;
    void AddRopeUser(cAiUnit* soldier);
    void RemoveRopeUser(const cAiUnit* soldier);
    int32_t GetRopeUserCount() const { return mRopeUserCount; }

    void OnMsgSetHeliTransportState(const cMsgSetHeliTransportState& msg);
    void RaiseHeliTransportCompleted(const cMsgHeliTransportCompleted& msg);
    void RaiseAllSoldiersInTransporter(const cMsgAllSoldiersInTransporter& msg);
    ~cHeliAI() override;

protected:
    int mStartAsLanded = 0;                    // editor "mStartAsLanded"

private:
    cEntityHandle mWinchedEntity;
    cEntityHandle mDropTarget;
    cEntityHandle mWinchUpTarget;
    void ReleaseRope();

    int32_t mTransportSlot = -1;
    int32_t mTransportManeuverState = MANEUVER_NONE;
    float mRotorSpeed = 1.0f;
    VisBaseEntity_cl* mRopeEntity = nullptr;   // freed with the last user
    int32_t mRopeUserCount = 0;
    std::vector<cEntityHandle> mRopeUsers;
};

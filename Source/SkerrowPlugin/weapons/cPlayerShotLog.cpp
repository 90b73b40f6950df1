/*
 * Keeps a text log of where local players' shots land. A launch with a nonzero id stores a
 * snapshot of the shooter's view, crosshair and lock in a ring; the landing finds it by that id
 * and copies it, with the hit point and target, into a pending list. Hit-scan shots, which carry
 * id 0, skip the ring and take their snapshot on landing. Writing prints the pending list and
 * empties it, so it must be called regularly or later landings are dropped.
 */
#include "weapons/cPlayerShotLog.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "player/cPlayer.h"
#include "player/cPlayerAim.h"
#include "ui/cPlayerHud.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponAim.h"

#include <array>
#include <cstring>

namespace
{
constexpr size_t KEY_CHARS = 48;

struct cFired
{
    uint32_t mBulletId = 0;
    // The shooter's view as the shot left: where it lands is measured on it.
    cAimView mView;
    bool mHasView = false;
    float mCrosshair[2] = {-1.0f, -1.0f};
    char mLock[KEY_CHARS] = "-";
};

struct cLanded
{
    char mUnit[KEY_CHARS] = "-";
    char mWeapon[KEY_CHARS] = "-";
    VisVector_cl mPoint;
    float mScreen[2] = {-1.0f, -1.0f};
    float mCrosshair[2] = {-1.0f, -1.0f};
    char mHit[KEY_CHARS] = "-";
    char mLock[KEY_CHARS] = "-";
    bool mFake = false;
};

// Rockets in flight; the oldest gives way when more are.
std::array<cFired, 64> gFired;
size_t gNextFired = 0;
// Landings not yet written; more than a trace interval holds are dropped.
std::array<cLanded, 256> gLanded;
size_t gLandedCount = 0;

// Makes a key fit one column of the space-separated output line: null or empty becomes "-",
// whitespace becomes "_", and anything beyond 47 characters is cut. Without this a key with a
// space would shift the columns after it.
void CopyKey(char (&to)[KEY_CHARS], const char* key)
{
    std::snprintf(to, KEY_CHARS, "%s", key && key[0] ? key : "-");
    for (char* c = to; *c; ++c)
        if (*c == ' ' || *c == '\t' || *c == '\n')
            *c = '_';
}

const cPlayer* ShooterOf(const cWeapon& weapon) { return weapon.GetAimingPlayer(); }

cFired Record(const cWeapon& weapon, uint32_t bulletId)
{
    cFired fired;
    fired.mBulletId = bulletId;
    const cPlayer* shooter = ShooterOf(weapon);
    float x = 0.0f, y = 0.0f;
    if (shooter && shooter->GetAimView(fired.mView))
    {
        fired.mHasView = true;
        if (shooter->GetHud() && shooter->GetHud()->GetCrosshairFraction(x, y))
        {
            // The HUD gives fractions of the view, stored here in pixels: 0.5 on a view 1280 wide
            // gives 640. Without a view or a crosshair both stay -1.
            fired.mCrosshair[0] = x * fired.mView.mWidth;
            fired.mCrosshair[1] = y * fired.mView.mHeight;
        }
    }
    if (shooter)
    {
        const cWeaponAim* aim = weapon.IsInPrimarySet() ? shooter->GetPrimaryWeaponAim() : shooter->GetSecondaryWeaponAim();
        if (const cRefTargetEntity* lock = aim ? aim->mPlayerTarget.Get() : nullptr)
            CopyKey(fired.mLock, lock->GetObjectKey());
    }
    return fired;
}

void Add(const cWeapon& weapon, const cFired& fired, const VisVector_cl& point, const cRefTargetEntity* hit, bool fake)
{
    if (gLandedCount >= gLanded.size())
        return;
    cLanded& landed = gLanded[gLandedCount++];
    // Slots are reused after each write, so old values must be cleared; the screen point, for one,
    // is not set when the shot had no view.
    landed = cLanded();
    CopyKey(landed.mUnit, weapon.GetOwner() ? weapon.GetOwner()->GetObjectKey() : nullptr);
    CopyKey(landed.mWeapon, weapon.GetSettingsName());
    landed.mPoint = point;
    if (fired.mHasView)
        (void)fired.mView.ToPixels(point, landed.mScreen[0], landed.mScreen[1]);
    landed.mCrosshair[0] = fired.mCrosshair[0];
    landed.mCrosshair[1] = fired.mCrosshair[1];
    CopyKey(landed.mHit, hit ? hit->GetObjectKey() : nullptr);
    std::memcpy(landed.mLock, fired.mLock, KEY_CHARS);
    landed.mFake = fake;
}
}

void cPlayerShotLog::Fire(const cWeapon& weapon, uint32_t bulletId)
{
    if (!ShooterOf(weapon) || bulletId == 0)
        return;
    gFired[gNextFired] = Record(weapon, bulletId);
    // The index wraps from 63 to 0, so the 65th launch overwrites the first, even if slots between
    // them are already free.
    gNextFired = (gNextFired + 1) % gFired.size();
}

void cPlayerShotLog::Land(const cWeapon& weapon, uint32_t bulletId, const VisVector_cl& point,
                          const cRefTargetEntity* hit, bool fake)
{
    if (!ShooterOf(weapon))
        return;
    if (bulletId == 0)
    {
        // A hit-scan shot lands as it is fired.
        Add(weapon, Record(weapon, 0), point, hit, fake);
        return;
    }
    // A bullet whose launch was overwritten or never recorded matches nothing, and its landing is
    // not logged.
    for (cFired& fired : gFired)
        if (fired.mBulletId == bulletId)
        {
            Add(weapon, fired, point, hit, false);
            // Zero marks the entry as used, so a second landing with the same id adds no line.
            fired.mBulletId = 0;
            return;
        }
}

void cPlayerShotLog::Write(float gameTime, FILE* out)
{
    for (size_t i = 0; i < gLandedCount; ++i)
    {
        const cLanded& l = gLanded[i];
        // The time is that of the write, not of the landing, so all lines from one call share it.
        fprintf(out, "hit %.2f %s %s %.1f %.1f %.1f %.1f %.1f %.1f %.1f %s %s %s\n", gameTime, l.mUnit, l.mWeapon,
                l.mPoint.x, l.mPoint.y, l.mPoint.z, l.mScreen[0], l.mScreen[1], l.mCrosshair[0], l.mCrosshair[1],
                l.mHit, l.mLock, l.mFake ? "fake" : "real");
    }
    gLandedCount = 0;
}

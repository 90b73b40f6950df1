/*
 * Holds a widget's animated properties, composes them with the parent's into world values, and
 * turns pointer hits into navigation and clicks. Update keeps a strict order: animators,
 * ComputeWorld, HandlePointer, then the children, which read this object's fresh world values.
 * HandlePointer may navigate and update the whole scene from inside that pass. It borrows the menu
 * system's cursor flag and frame time for this, and must put both back before returning.
 */
#include "ui/cMenuObject.h"

#include "SkerrowModule.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuSystem.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_SERIAL(cMenuObject, VisTypedEngineObject_cl, VTYPE_SCHEMA_NONE, &gSkerrowModule)

namespace
{
// Indexed by eMenuProperty, so its order must match that enum.
constexpr float NEUTRAL[PROP_COUNT] = {0, 0, 0, 0, 1, 1, 0, 255, 255, 255, 255};
constexpr float DEGREES_TO_RADIANS = static_cast<float>(M_PI) / 180.0f;
}

// No menu system is known before Attach, so the animators start with null; SetProperty and Update
// bind them again with the real one.
cMenuObject::cMenuObject()
{
    for (int p = 0; p < PROP_COUNT; ++p)
        mAnimators[p].Bind(nullptr, &mProperties[p], NEUTRAL[p]);
}

void cMenuObject::SetProperty(int property, float value, float time, const char* script, int loop)
{
    if (property < 0 || property >= PROP_COUNT)
        return;
    // The menu system is known once a scene or parent took the object.
    mAnimators[property].Bind(GetMenuSystem(), &mProperties[property], NEUTRAL[property]);
    mAnimators[property].Set(value, time, script, loop);
    // Tells a subclass that an axis now has an explicit size; cMenuImage then stops taking the
    // texture's size there.
    if (property == PROP_SIZE_X || property == PROP_SIZE_Y)
        OnSizeSet(property == PROP_SIZE_X, property == PROP_SIZE_Y);
}

float cMenuObject::GetProperty(int property) const
{
    return property >= 0 && property < PROP_COUNT ? mProperties[property] : 0.0f;
}

void cMenuObject::SetSizeXY(float x, float y, float time, const char* script, int loop)
{
    SetProperty(PROP_SIZE_X, x, time, script, loop);
    SetProperty(PROP_SIZE_Y, y, time, script, loop);
}

void cMenuObject::SetPositionXY(float x, float y, float time, const char* script, int loop)
{
    SetProperty(PROP_POSITION_X, x, time, script, loop);
    SetProperty(PROP_POSITION_Y, y, time, script, loop);
}

void cMenuObject::SetScaleXY(float x, float y, float time, const char* script, int loop)
{
    SetProperty(PROP_SCALE_X, x, time, script, loop);
    SetProperty(PROP_SCALE_Y, y, time, script, loop);
}

void cMenuObject::SetColorRGB(float r, float g, float b, float time, const char* script, int loop)
{
    SetProperty(PROP_COLOR_R, r, time, script, loop);
    SetProperty(PROP_COLOR_G, g, time, script, loop);
    SetProperty(PROP_COLOR_B, b, time, script, loop);
}

void cMenuObject::SetColorRGBA(float r, float g, float b, float a, float time, const char* script, int loop)
{
    SetColorRGB(r, g, b, time, script, loop);
    SetProperty(PROP_COLOR_A, a, time, script, loop);
}

// Writes the values directly, past the animators and OnSizeSet. cMenuImage depends on this to
// apply a texture's size without marking it as explicitly set.
void cMenuObject::SetSize(float x, float y)
{
    mProperties[PROP_SIZE_X] = x;
    mProperties[PROP_SIZE_Y] = y;
}

void cMenuObject::SetPosition(float x, float y)
{
    mProperties[PROP_POSITION_X] = x;
    mProperties[PROP_POSITION_Y] = y;
}

float cMenuObject::GetWorld(int property) const
{
    return property >= 0 && property < PROP_COUNT ? mWorld[property] : 0.0f;
}

void cMenuObject::Update()
{
    for (int p = 0; p < PROP_COUNT; ++p)
    {
        mAnimators[p].Bind(GetMenuSystem(), &mProperties[p], NEUTRAL[p]);
        mAnimators[p].Update();
    }
    ComputeWorld();
    HandlePointer();
    cMenuControl::Update();
}

void cMenuObject::ComputeWorld()
{
    // Alignments 0 to 8 form a 3 by 3 grid read row by row. For 5, 5 % 3 = 2 gives ax = 1 and 5 /
    // 3 = 1 gives ay = 0.5, the middle of the right edge. Other values fall back to the top-left
    // corner.
    const bool aligned = mAlignment >= 0 && mAlignment <= 8;
    const float ax = aligned ? 0.5f * static_cast<float>(mAlignment % 3) : 0.0f;
    const float ay = aligned ? 0.5f * static_cast<float>(mAlignment / 3) : 0.0f;
    float* w = mWorld;
    const float* p = mProperties;
    w[PROP_SIZE_X] = p[PROP_SIZE_X] * p[PROP_SCALE_X];
    w[PROP_SIZE_Y] = p[PROP_SIZE_Y] * p[PROP_SCALE_Y];
    w[PROP_SCALE_X] = p[PROP_SCALE_X];
    w[PROP_SCALE_Y] = p[PROP_SCALE_Y];
    w[PROP_ROTATION_ANGLE] = p[PROP_ROTATION_ANGLE];
    for (int c = PROP_COLOR_R; c <= PROP_COLOR_A; ++c)
        w[c] = p[c];
    // The position is the rectangle's alignment point; the world position its top-left corner.
    const float a = -p[PROP_ROTATION_ANGLE] * DEGREES_TO_RADIANS;
    // The offset from the corner to the alignment point is turned by the object's own rotation
    // before it is subtracted. Unrotated, a centred 200 by 100 object at (0, 0) gets its corner at
    // (-100, -50).
    const float ox = w[PROP_SIZE_X] * ax;
    const float oy = w[PROP_SIZE_Y] * ay;
    w[PROP_POSITION_X] = p[PROP_POSITION_X] - (ox * std::cos(a) - oy * std::sin(a));
    w[PROP_POSITION_Y] = p[PROP_POSITION_Y] - (ox * std::sin(a) + oy * std::cos(a));
    if (const cMenuControl* parent = GetParent())
    {
        const float b = -parent->GetWorld(PROP_ROTATION_ANGLE) * DEGREES_TO_RADIANS;
        // The child hangs from the same alignment point of its parent. Take a parent at x 50, 400
        // wide, scale 2, and a centred child 100 wide at position 10: its corner is 10 - 50 = -40,
        // u = 200 - 80 = 120, and world x is 170. The width doubles to 200, so its centre is 270,
        // the parent's centre 250 plus 2 * 10.
        const float u = parent->GetWorld(PROP_SIZE_X) * ax + parent->GetWorld(PROP_SCALE_X) * w[PROP_POSITION_X];
        const float v = parent->GetWorld(PROP_SIZE_Y) * ay + parent->GetWorld(PROP_SCALE_Y) * w[PROP_POSITION_Y];
        // The flag keeps the parent's scale out of size and scale only; the position above is
        // scaled either way.
        if ((mFlags & FLAG_OWN_SCALE) == 0)
        {
            w[PROP_SIZE_X] *= parent->GetWorld(PROP_SCALE_X);
            w[PROP_SIZE_Y] *= parent->GetWorld(PROP_SCALE_Y);
            w[PROP_SCALE_X] *= parent->GetWorld(PROP_SCALE_X);
            w[PROP_SCALE_Y] *= parent->GetWorld(PROP_SCALE_Y);
        }
        w[PROP_POSITION_X] = parent->GetWorld(PROP_POSITION_X) + u * std::cos(b) - v * std::sin(b);
        w[PROP_POSITION_Y] = parent->GetWorld(PROP_POSITION_Y) + u * std::sin(b) + v * std::cos(b);
        w[PROP_ROTATION_ANGLE] += parent->GetWorld(PROP_ROTATION_ANGLE);
        // Multiplying treats 255 as one: 128 under 128 gives about 64. A mode without a case keeps
        // the object's own colour.
        switch (mColorMode)
        {
        case COLOR_MULTIPLY:
            for (int c = PROP_COLOR_R; c <= PROP_COLOR_A; ++c)
                w[c] *= parent->GetWorld(c) / 255.0f;
            break;
        case COLOR_MULTIPLY_ALPHA: w[PROP_COLOR_A] *= parent->GetWorld(PROP_COLOR_A) / 255.0f; break;
        case COLOR_ADD:
            for (int c = PROP_COLOR_R; c <= PROP_COLOR_A; ++c)
                w[c] += parent->GetWorld(c);
            break;
        default: break;
        }
    }
    else
    {
        // A top-level object hangs from the same alignment point of the virtual screen.
        float width = 0.0f, height = 0.0f;
        const float s = cMenuSystem::GetVirtualScale(width, height);
        // Dividing by s turns the screen size into virtual units: 1920 pixels at a scale of 1.5
        // are 1280 units, so a centred object moves right by 640.
        w[PROP_POSITION_X] += width / s * ax;
        w[PROP_POSITION_Y] += height / s * ay;
    }
    // COLOR_ADD can pass 255, as 200 + 100 does. Clamping here means children compose with values
    // already in range.
    for (int c = PROP_COLOR_R; c <= PROP_COLOR_A; ++c)
        w[c] = std::clamp(w[c], 0.0f, 255.0f);
}

void cMenuObject::HandlePointer()
{
    cMenuSystem* menus = GetMenuSystem();
    cMenuScene* scene = GetOwner();
    // Written as a negated comparison so that a NaN alpha is turned away along with a transparent
    // one.
    if (!menus || !scene || !(mWorld[PROP_COLOR_A] > 0.0f) || !menus->IsCursorEnabled())
        return;
    // A resting pointer with no button down does nothing, so it does not pull the selection back
    // while other input moves it.
    if (!menus->HasPointerMoved() && !menus->GetMouseLeft())
        return;
    const float x = menus->GetMouseX();
    // The right and bottom edges are excluded, so two widgets that touch do not both claim a point
    // on their shared edge.
    const float y = menus->GetMouseY();
    if (!(mWorld[PROP_POSITION_X] <= x && x < mWorld[PROP_POSITION_X] + mWorld[PROP_SIZE_X] &&
          mWorld[PROP_POSITION_Y] <= y && y < mWorld[PROP_POSITION_Y] + mWorld[PROP_SIZE_Y]))
        return;
    // The updates started below must not take the pointer again.
    menus->SetCursorEnabled(false);
    cMenuControl* handler = nullptr;
    cMenuControl* item = nullptr;
    // Finds the nearest enabled widget, from this one upwards, with a script of any kind, and the
    // nearest with an up or down script. The climb ends at the latter, so the handler is never
    // above the item.
    for (cMenuControl* control = this; control; control = control->GetParent())
    {
        if (!handler && control->HasNavScript(-1))
            handler = control;
        if (control->HasNavScript((1 << NAV_UP) | (1 << NAV_DOWN)))
        {
            item = control;
            break;
        }
    }
    if (item)
    {
        const float frameTime = menus->GetFrameTime();
        // A zero step keeps delete countdowns from running down during the extra scene updates
        // below.
        menus->SetFrameTime(0.0f);
        cMenuControl* const start = scene->GetControl();
        // y grows downwards: a current control centred at 300 with the pointer at 120 means going
        // up. With no current control the search goes down.
        const int direction = start && start->GetWorld(PROP_POSITION_Y) + start->GetWorld(PROP_SIZE_Y) * 0.5f > y
                                  ? NAV_UP
                                  : NAV_DOWN;
        for (int step = 0; step < cMenuSystem::MAX_NAVIGATION_STEPS && !scene->CurrentContains(item); ++step)
        {
            const cMenuControl* before = scene->GetControl();
            scene->Navigate(direction);
            scene->Update();
            // Stops when the selection has come round to its start or did not move; the step limit
            // bounds the remaining cases.
            if (scene->GetControl() == start || scene->GetControl() == before)
                break;
        }
        menus->SetFrameTime(frameTime);
        // Asks for one sound for the whole move, and none if the selection ended where it began.
        if (scene->GetControl() != start)
            menus->PlaySound(cMenuSystem::SOUND_UP_DOWN);
    }
    if (handler && menus->GetMouseLeft())
    {
        if (!handler->GetNavScript(NAV_CLICK).IsEmpty())
        {
            // The click script found may belong to an ancestor. An ancestor cMenuObject tests the
            // pointer in its own Update, so this object does not run that script for it; the
            // cursor must still be enabled again before leaving.
            if (GetNavScript(NAV_CLICK).IsEmpty())
            {
                menus->SetCursorEnabled(true);
                return;
            }
            // A failing click statement is reported once, not on every click.
            if (menus->ExecuteScript(VString(GetNavScript(NAV_CLICK)).AsChar(), "SetNav") == cMenuSystem::STATEMENT_FAILED)
                SetNav(NAV_CLICK, nullptr);
        }
        else
        {
            menus->StartActionRepeat(NAV_CLICK);
            menus->SetMouseClicked(false);
            // Copied because the statement may replace this object's scripts while its text is
            // still being run.
            const VString next = GetNavScript(NAV_NEXT);
            // Without a click script, a click acts as NAV_NEXT. Lacking its own script for that,
            // the object leaves it to the scene. Otherwise its script runs directly at a zero
            // frame step, or else only when the repeat gate is ready, which then restarts the gate
            // and plays the sound.
            if (next.IsEmpty())
                scene->Navigate(NAV_NEXT);
            else if (menus->GetFrameTime() == 0.0f)
            {
                if (menus->ExecuteScript(next.AsChar(), "SetNav") == cMenuSystem::STATEMENT_FAILED)
                    SetNav(NAV_NEXT, nullptr);
            }
            else if (menus->IsActionReady(NAV_NEXT))
            {
                if (menus->ExecuteScript(next.AsChar(), "SetNav") == cMenuSystem::STATEMENT_FAILED)
                    SetNav(NAV_NEXT, nullptr);
                menus->StartActionRepeat(NAV_NEXT);
                menus->PlaySound(cMenuSystem::SOUND_NEXT);
            }
        }
    }
    if (item)
        menus->RecordPointer();
    // Enabled again before the children update, so that a child under the pointer can respond in
    // the same pass.
    menus->SetCursorEnabled(true);
}

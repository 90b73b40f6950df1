/*
 * Maintains the widget tree and the table of live serials behind script handles. New children are
 * made within the limits, and the update and render walks pass over widgets marked doomed. Removal
 * has two phases: MarkDoomed takes a subtree's serials out of the table while its objects still
 * exist, and CollectDoomed later unlinks the objects and hands them over for destruction.
 * Navigation climbs from a widget through its ancestors, offering the direction to each script on
 * the way.
 */
#include "ui/cMenuControl.h"

#include "SkerrowModule.h"
#include "ui/cMenuGroup.h"
#include "ui/cMenuImage.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuSystem.h"
#include "ui/cMenuText.h"
#include "ui/cMenuValue.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

V_IMPLEMENT_SERIAL(cMenuControl, VisTypedEngineObject_cl, VTYPE_SCHEMA_NONE, &gSkerrowModule)

namespace
{
// Live widgets by serial: what a script's handle resolves through. Serials are never reused.
std::unordered_map<uint32_t, cMenuControl*>& LiveControls()
{
    // Built on the first call, so the table is ready whatever order static objects are constructed
    // in.
    static std::unordered_map<uint32_t, cMenuControl*> controls;
    return controls;
}
// Starting at 1 keeps 0 free as the value Unregister treats as not registered.
uint32_t gNextSerial = 1;

// GetNavScript returns a reference, so its out-of-range answer needs an object that outlives the
// call.
const VString EMPTY_SCRIPT;
}

cMenuControl::cMenuControl() : mSerial(gNextSerial++) { LiveControls()[mSerial] = this; }

cMenuControl::~cMenuControl()
{
    // Done before any delete script runs, so a script looking up this serial gets null, not a
    // half-destroyed widget.
    Unregister();
    for (size_t i = 0; i < mChildren.size(); ++i)
    {
        cMenuControl* child = mChildren[i];
        // While the child's destructor runs its scripts, the mark makes MakeChild refuse it new
        // children.
        child->mDoomed = true;
        delete child;
    }
    mChildren.clear();
    if (!mDeleteScript.IsEmpty() && mMenuSystem)
    {
        const VString script = mDeleteScript;
        (void)mMenuSystem->ExecuteScript(script.AsChar(), "Delete");
    }
}

// Runs once when the widget is doomed and again in the destructor; erasing an absent serial does
// nothing.
void cMenuControl::Unregister()
{
    if (mSerial != 0)
        LiveControls().erase(mSerial);
}

cMenuControl* cMenuControl::FindBySerial(uint32_t serial)
{
    const auto found = LiveControls().find(serial);
    return found == LiveControls().end() ? nullptr : found->second;
}

// Sets the links but does not touch the parent's list; MakeChild appends the child itself. A null
// owner leaves the menu system null too, so MakeChild and Navigate then do nothing.
void cMenuControl::Attach(cMenuScene* owner, cMenuControl* parent)
{
    mOwner = owner;
    mParent = parent;
    mMenuSystem = owner ? owner->GetMenuSystem() : nullptr;
}

int cMenuControl::GetLiveCount() { return static_cast<int>(LiveControls().size()); }

int cMenuControl::GetDepth() const
{
    int depth = 1;
    for (const cMenuControl* above = mParent; above; above = above->mParent)
        ++depth;
    return depth;
}

// Doomed widgets have left the live table, so they no longer count here even while still in
// memory. A parent at depth 31 may take a child, which lands at 32; a parent at 32 may not.
bool cMenuControl::HasRoomFor(const cMenuControl* parent, char* why, size_t size)
{
    if (GetLiveCount() >= MAX_LIVE)
    {
        std::snprintf(why, size, "the menus hold %d widgets, their limit", MAX_LIVE);
        return false;
    }
    if (parent && parent->GetDepth() >= MAX_DEPTH)
    {
        std::snprintf(why, size, "widgets nest at most %d deep", MAX_DEPTH);
        return false;
    }
    return true;
}

template <class T>
T* cMenuControl::MakeChild()
{
    // The null buffer is fine: snprintf with size 0 writes nothing.
    if (!mOwner || !mMenuSystem || mDoomed || !HasRoomFor(this, nullptr, 0))
        return nullptr;
    T* child = new T();
    child->Attach(mOwner, this);
    mChildren.push_back(child);
    return child;
}

cMenuGroup* cMenuControl::NewGroup() { return MakeChild<cMenuGroup>(); }
cMenuImage* cMenuControl::NewImage() { return MakeChild<cMenuImage>(); }
cMenuText* cMenuControl::NewText() { return MakeChild<cMenuText>(); }
cMenuValue* cMenuControl::NewValue() { return MakeChild<cMenuValue>(); }

cMenuControl* cMenuControl::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? mChildren[static_cast<size_t>(index)] : nullptr;
}

void cMenuControl::UpdateList(const std::vector<cMenuControl*>& controls, cMenuSystem* menus)
{
    // Scripts run inside may append to the list: indexes only. Removal waits for the pass's end.
    for (size_t i = 0; i < controls.size(); ++i)
    {
        cMenuControl* control = controls[i];
        if (control->mDoomed)
            continue;
        control->Update();
        // Tested again because Update may have run a script that doomed the control. A negative
        // countdown means no timed deletion is set. With 0.05 left and steps of 0.02 it goes 0.03,
        // 0.01, -0.01, and removal is asked for on the third pass; a zero step leaves it standing.
        if (control->mDoomed || control->mDeleteCountdown < 0.0f || !menus)
            continue;
        control->mDeleteCountdown -= menus->GetFrameTime();
        if (control->mDeleteCountdown <= 0.0f)
            menus->RemoveControl(control);
    }
}

void cMenuControl::Update() { UpdateChildren(); }

void cMenuControl::UpdateChildren() { UpdateList(mChildren, mMenuSystem); }

void cMenuControl::Render() { RenderChildren(); }

void cMenuControl::RenderChildren()
{
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (!mChildren[i]->mDoomed)
            mChildren[i]->Render();
}

void cMenuControl::OnLanguageChanged()
{
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (!mChildren[i]->mDoomed)
            mChildren[i]->OnLanguageChanged();
}

float cMenuControl::GetWorld(int property) const
{
    // Slots follow eMenuProperty: scale (4 and 5) is 1 and colour (7 to 10) is 255, so a child
    // that multiplies by a plain parent keeps its own values.
    static constexpr float PLAIN[PROP_COUNT] = {0, 0, 0, 0, 1, 1, 0, 255, 255, 255, 255};
    return property >= 0 && property < PROP_COUNT ? PLAIN[property] : 0.0f;
}

void cMenuControl::Delete(float time, const char* script)
{
    // The first removal wins. Before that, a later call replaces both time and script, so Delete()
    // during a countdown drops the earlier script.
    if (mDoomed)
        return;
    mDeleteCountdown = time;
    mDeleteScript = script ? script : "";
    if (time <= 0.0f && mMenuSystem)
        mMenuSystem->RemoveControl(this);
}

void cMenuControl::SetNav(int nav, const char* script)
{
    if (nav >= 0 && nav < NAV_MAX)
        mNavScripts[nav] = script ? script : "";
}

const VString& cMenuControl::GetNavScript(int nav) const
{
    return nav >= 0 && nav < NAV_MAX ? mNavScripts[nav] : EMPTY_SCRIPT;
}

void cMenuControl::Navigate(int nav)
{
    if (nav < 0 || nav >= NAV_MAX || !mMenuSystem)
        return;
    // Every level with a script is offered the direction, innermost first; the repeat gate
    // lets only the first through while the frame step runs.
    cMenuSystem::cPass pass(*mMenuSystem);
    for (cMenuControl* control = this; control; control = control->mParent)
        if (!control->mNavScripts[nav].IsEmpty())
        {
            mMenuSystem->OnNavigate(nav, control->mNavScripts[nav]);
            // A failing navigation is reported once, not on every press. (Controls removed
            // by the statement live until the pass ends.)
            if (mMenuSystem->LastStatementFailed())
                control->mNavScripts[nav] = VString();
        }
}

// Bit n stands for direction n: up and down together are 4 + 8 = 12. Disabling a widget affects
// this answer, while Navigate reads the scripts regardless.
bool cMenuControl::HasNavScript(int mask) const
{
    if (!mEnabled)
        return false;
    for (int nav = 0; nav < NAV_MAX; ++nav)
        if ((mask & (1 << nav)) != 0 && !mNavScripts[nav].IsEmpty())
            return true;
    return false;
}

// Climbs from the candidate instead of searching the subtree, so the cost is at most its depth. A
// control does not contain itself.
bool cMenuControl::Contains(const cMenuControl* control) const
{
    if (!control)
        return false;
    for (const cMenuControl* above = control->mParent; above; above = above->mParent)
        if (above == this)
            return true;
    return false;
}

void cMenuControl::MarkDoomed()
{
    mDoomed = true;
    Unregister();
    for (cMenuControl* child : mChildren)
        child->MarkDoomed();
}

void cMenuControl::CollectDoomed(std::vector<cMenuControl*>& controls, std::vector<cMenuControl*>& out)
{
    for (cMenuControl* control : controls)
    {
        // A doomed control is handed over without descending: its destructor deletes its children,
        // so listing them too would destroy them twice.
        if (control->mDoomed)
            out.push_back(control);
        else
            CollectDoomed(control->mChildren, out);
    }
    std::erase_if(controls, [](const cMenuControl* control) { return control->mDoomed; });
}

/*
 * Loads the prototype level for the network test, except in the editor, and maps F12 in an input
 * map of its own to a trigger that fires once per press.
 */
#include "states/cMultiTestGameState.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"

cMultiTestGameState::cMultiTestGameState() : cGameState(NETWORK_TEST) {}
cMultiTestGameState::~cMultiTestGameState() = default;

void cMultiTestGameState::Init(bool inEditor)
{
    if (!inEditor)
        (void)LoadScene(PROTOTYPE_SCENE, false, true);
    mInputMap = std::make_unique<VInputMap>(16, 4);
    (void)mInputMap->MapTrigger(0, VInputDeviceManagerPC::Get().GetKeyboard(), CT_KB_F12, VInputOptions::Once());
}

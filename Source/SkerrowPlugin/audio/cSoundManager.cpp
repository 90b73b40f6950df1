#include "audio/cSoundManager.h"

cSoundManager* GetSoundManager()
{
    static cSoundManager manager;
    return &manager;
}

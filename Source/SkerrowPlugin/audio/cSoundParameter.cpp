#include "audio/cSoundParameter.h"

#include <cmath>

void cSoundParameter::SetValue(float value)
{
    if (std::isfinite(value))
        mValue = value;
}

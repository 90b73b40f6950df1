#pragma once

// The unit core's part of the plug-in start: its message effects and console services.
void AiUnits_Register();

#include <cstdint>

// Driver messages (26 and 27) dropped for values no driver may take: a speed below 0 or
// not a number, a position that is no number.
uint32_t AiUnits_DroppedDriverMessages();

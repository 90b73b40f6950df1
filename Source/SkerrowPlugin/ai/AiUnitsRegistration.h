#pragma once

// The unit core's part of the plug-in start: its message effects and console services.
void AiUnits_Register();

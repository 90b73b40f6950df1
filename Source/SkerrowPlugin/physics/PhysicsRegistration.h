#pragma once

// Installs the physics and effect subsystem's message handlers and console services.
void Physics_Register();

#pragma once

// The helicopter's message handlers: fly state (75), landing events (84), motion sync (19).
void HeliMessages_Register();

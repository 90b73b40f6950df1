#pragma once

// The handler slots of infantry motion, vehicle entry and transport messages.
void InfantryMessages_Register();

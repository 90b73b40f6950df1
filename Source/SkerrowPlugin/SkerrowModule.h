#pragma once

class VModule;

// The plug-in's engine module: every type record of the plug-in names it.
extern VModule gSkerrowModule;

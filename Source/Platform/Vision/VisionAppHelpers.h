#pragma once

// Start-up helpers of the application frame.
namespace VisionAppHelpers
{
// The game's folder, holding data/ and archives/: the folder given with
// --data-root, else the executable's folder.
void SetApplicationDir(const char* folder);
const char* GetApplicationDir();
// Makes the game's folder the working directory; false when it cannot.
bool MakeEXEDirCurrent();
bool PathExists(const char* gamePath);
}

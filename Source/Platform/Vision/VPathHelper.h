#pragma once

// File path questions the engine answers the same way on every platform: '/' and '\'
// both separate folders, and names compare without regard to ASCII case.
class VPathHelper
{
public:
    // True when the file name's extension (after the last '.' of its last component)
    // is `extension`, given with or without its dot. Null or empty text answers false.
    static bool HasExtension(const char* path, const char* extension);
};

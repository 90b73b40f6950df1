#include "Vision/VPathHelper.h"

#include <cstring>
#include <strings.h>

bool VPathHelper::HasExtension(const char* path, const char* extension)
{
    if (!path || !extension)
        return false;
    if (extension[0] == '.')
        ++extension;
    if (extension[0] == '\0')
        return false;
    // After a dot in a folder name a separator follows, so it never matches an extension.
    const char* dot = strrchr(path, '.');
    return dot && strcasecmp(dot + 1, extension) == 0;
}

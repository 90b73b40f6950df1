/*
 * Settles which folder is the game's and answers path questions for start-up. A folder given to
 * SetApplicationDir wins over the executable's folder.
 */
#include "Vision/VisionAppHelpers.h"

#include "System/cSystemFolders.h"
#include "Vision/VString.h"

#include <string>
#include <sys/stat.h>

namespace
{
VString& ApplicationDirOverride()
{
    static VString folder;
    return folder;
}
}

namespace VisionAppHelpers
{
void SetApplicationDir(const char* folder)
{
    // Kept absolute: the working directory changes during start-up.
    VString absolute(folder);
    VString current;
    // With the working directory at /opt, "game" is kept as "/opt/game". If the working directory
    // cannot be read, the folder is kept as given.
    if (folder && folder[0] != '/' && cSystemFolders::GetCurrentFolder(current))
        absolute.Format("%s/%s", current.AsChar(), folder);
    ApplicationDirOverride() = absolute;
}

const char* GetApplicationDir()
{
    static VString executableFolder;
    if (!ApplicationDirOverride().IsEmpty())
        return ApplicationDirOverride().AsChar();
    // Looked up once and then remembered, including the "." used when the lookup fails.
    if (executableFolder.IsEmpty() && !cSystemFolders::GetExecutableFolder(executableFolder))
        executableFolder = ".";
    return executableFolder.AsChar();
}

bool MakeEXEDirCurrent() { return cSystemFolders::SetCurrentFolder(GetApplicationDir()); }

bool PathExists(const char* gamePath)
{
    if (!gamePath)
        return false;
    std::string path(gamePath);
    // Game paths may use backslashes: "data\models.json" is looked up as "data/models.json",
    // relative to the working directory. Folders count as existing too.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
}

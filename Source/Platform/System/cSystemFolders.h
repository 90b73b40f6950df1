#pragma once

#include "Vision/VString.h"

#include <string>

// Where things live on this machine: the user's folders (XDG base directories),
// the temporary folder, the working directory and the program's own folder.
class cSystemFolders
{
public:
    // $XDG_DATA_HOME, else ~/.local/share, created when missing. False when no
    // home is known or the folder cannot be created.
    [[nodiscard]] static bool GetApplicationDataFolder(VString& outFolder);
    // Per-user runtime files: $XDG_RUNTIME_DIR, else the temporary folder.
    static VString GetRuntimeFolder();
    // $TMPDIR, else /tmp.
    static VString GetTempFolder();

    // Creates the folder and any missing parents; true when it exists afterwards.
    [[nodiscard]] static bool CreateFolder(const char* path);

    // A name (a user's) made into one file name with `extension`. Separators, '%', control
    // characters and a leading dot become %XX: no name climbs out of its folder or hides, and
    // two different names never share a file. An overlong name is cut at a whole character.
    static std::string MakeFileName(const char* name, const char* extension);

    [[nodiscard]] static bool GetCurrentFolder(VString& outFolder);
    [[nodiscard]] static bool SetCurrentFolder(const char* path);
    // The folder holding the running executable (through /proc/self/exe).
    [[nodiscard]] static bool GetExecutableFolder(VString& outFolder);
    [[nodiscard]] static bool MakeExecutableFolderCurrent();
};

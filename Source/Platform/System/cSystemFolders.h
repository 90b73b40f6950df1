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
    // characters and a leading dot become %XX: no name climbs out of its folder or hides. A
    // name too long to stand whole keeps its start, cut at a whole character, then "%~" and a
    // digest of the whole name: two different names never share a file.
    static std::string MakeFileName(const char* name, const char* extension);
    // The file name an earlier MakeFileName gave `name` where today's differs: the name cut
    // to fit, which every name that agrees up to the cut shared, so such a file may be
    // another user's. Empty where the name's file is named as it always was.
    static std::string MakeOldFileName(const char* name, const char* extension);

    [[nodiscard]] static bool GetCurrentFolder(VString& outFolder);
    [[nodiscard]] static bool SetCurrentFolder(const char* path);
    // The folder holding the running executable (through /proc/self/exe).
    [[nodiscard]] static bool GetExecutableFolder(VString& outFolder);
    [[nodiscard]] static bool MakeExecutableFolderCurrent();
};

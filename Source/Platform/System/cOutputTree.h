#pragma once

#include <cstddef>
#include <string>

// The folder a tool was given to write into, and the folders below it that its outputs name. Each
// folder the tool makes or enters below the given one is a real folder of that tree, walked from
// the one above it by descriptor: a link standing among them (to a folder anywhere else) is
// refused, never followed, so nothing outside the given folder is written. One thread at a time.
class cOutputTree
{
public:
    cOutputTree() = default;
    ~cOutputTree();
    cOutputTree(const cOutputTree&) = delete;
    cOutputTree& operator=(const cOutputTree&) = delete;

    // The given folder, made when it is not there; reached as the user named it, links and all.
    // False with `error` naming it.
    [[nodiscard]] bool Open(const char* root, std::string& error);

    // Writes `bytes` as the whole file `relative` ("data/sound/a.wav", '/' between names, no "." or
    // "..") below the root, through a fresh file renamed into place. False with `error` naming the
    // first folder on the way that is not a real folder of the tree, or the file.
    [[nodiscard]] bool WriteWhole(const std::string& relative, const void* bytes, size_t count, std::string& error);

    // The folder holding `relative`, made or entered on the way, and the file's own name: a
    // descriptor the tree keeps until the next call or its end; -1 with `error`.
    [[nodiscard]] int EnterFolderOf(const std::string& relative, std::string& outName, std::string& error);
    // `relative` below the root, as the user would name it.
    std::string PathOf(const std::string& relative) const;

private:
    void CloseEntered();

    int mRoot = -1;
    int mEntered = -1;   // the last folder entered below the root; -1 when it is the root itself
    std::string mRootPath;
};

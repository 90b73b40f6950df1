#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Things that are not files, made at a path where a reader expects one: a folder, a named pipe
// with no writer (a plain open of it waits forever), a bound socket and a link to nothing.
struct cSpecialFile
{
    const char* mKind;
    bool (*mMake)(const std::string& path);
};

inline bool MakeFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::create_directories(path, error);
}

inline bool MakeNamedPipe(const std::string& path)
{
    return mkfifo(path.c_str(), 0600) == 0;
}

inline bool MakeDanglingLink(const std::string& path)
{
    return symlink((path + ".nowhere").c_str(), path.c_str()) == 0;
}

// The socket is closed again; its name stays in the folder as a socket node.
inline bool MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return bound;
}

inline const std::vector<cSpecialFile>& SpecialFiles()
{
    static const std::vector<cSpecialFile> kinds = {
        {"folder", &MakeFolder},
        {"named pipe", &MakeNamedPipe},
        {"socket", &MakeSocket},
        {"dangling link", &MakeDanglingLink},
    };
    return kinds;
}

// Ends the test program if a read blocks: a hang becomes a failed test, never a stuck run.
class cHangGuard
{
public:
    explicit cHangGuard(unsigned seconds = 20) { alarm(seconds); }
    ~cHangGuard() { alarm(0); }
    cHangGuard(const cHangGuard&) = delete;
    cHangGuard& operator=(const cHangGuard&) = delete;
};

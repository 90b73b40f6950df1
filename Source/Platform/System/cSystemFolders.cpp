#include "System/cSystemFolders.h"

#include <nettle/sha2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// XDG variables count only when set to an absolute path; anything else is ignored.
const char* AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return (value && value[0] == '/') ? value : nullptr;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HomeFolder(std::string& outHome)
{
    if (const char* home = AbsoluteFromEnvironment("HOME"))
    {
        outHome = home;
        return true;
    }
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/')
        return false;
    outHome = found->pw_dir;
    return true;
}
}

bool cSystemFolders::GetApplicationDataFolder(VString& outFolder)
{
    std::string folder;
    if (const char* dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME"))
    {
        folder = dataHome;
    }
    else
    {
        if (!HomeFolder(folder))
            return false;
        folder += "/.local/share";
    }
    if (!CreateFolder(folder.c_str()))
        return false;
    outFolder = folder.c_str();
    return true;
}

VString cSystemFolders::GetRuntimeFolder()
{
    if (const char* runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR"))
        return VString(runtime);
    return GetTempFolder();
}

VString cSystemFolders::GetTempFolder()
{
    if (const char* temp = AbsoluteFromEnvironment("TMPDIR"))
        return VString(temp);
    return VString("/tmp");
}

bool cSystemFolders::CreateFolder(const char* path)
{
    if (!path || path[0] == '\0')
        return false;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Each parent in turn, as mkdir makes one level at a time.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    {
        const std::string parent = folder.substr(0, slash);
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsFolder(folder);
}

namespace
{
// A Linux file system takes 255 bytes a name; the rest leaves room for the suffix of the
// temporary file a save writes first.
constexpr int MAX_FILE_NAME_BYTES = 223;
// A name cut to fit ended at most this many bytes short of its room (a four-byte character
// that did not fit); a whole name kept as it is stays shorter than any cut one.
constexpr int CUT_SLACK = 3;
// The escaping writes '%' only before two hex digits, so no escaped name holds this mark.
constexpr char DIGEST_MARK[] = "%~";
constexpr int DIGEST_BYTES = 16;

// The name with separators, '%', control characters and a leading dot written as %XX, cut
// at a whole character to at most `budget` bytes; `whole` tells whether all of it fit.
std::string EscapedName(const char* name, int budget, bool& whole)
{
    std::string out;
    size_t characterStart = 0;
    whole = true;
    for (const char* at = name; *at != '\0'; ++at)
    {
        const unsigned char c = static_cast<unsigned char>(*at);
        if ((c & 0xC0) != 0x80)
            characterStart = out.size();
        const bool escaped = c == '/' || c == '\\' || c == '%' || c < 0x20 || c == 0x7F || (at == name && c == '.');
        if (static_cast<int>(out.size()) + (escaped ? 3 : 1) > budget)
        {
            out.resize(characterStart);
            whole = false;
            break;
        }
        if (escaped)
        {
            char code[4];
            std::snprintf(code, sizeof(code), "%%%02X", c);
            out += code;
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string DigestText(const char* name)
{
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, std::strlen(name), reinterpret_cast<const uint8_t*>(name));
    sha256_digest(&context, sizeof(digest), digest);
    std::string text;
    for (int i = 0; i < DIGEST_BYTES; ++i)
    {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}

int NameBudget(const char* extension) { return MAX_FILE_NAME_BYTES - static_cast<int>(std::strlen(extension)); }
}

std::string cSystemFolders::MakeFileName(const char* name, const char* extension)
{
    if (!name || name[0] == '\0')
        name = "unknown";
    const int budget = NameBudget(extension);
    bool whole = false;
    const std::string plain = EscapedName(name, budget - CUT_SLACK - 1, whole);
    if (whole)
        return plain + extension;
    const std::string digest = DigestText(name);
    const int markBytes = static_cast<int>(sizeof(DIGEST_MARK) - 1 + digest.size());
    return EscapedName(name, budget - markBytes, whole) + DIGEST_MARK + digest + extension;
}

std::string cSystemFolders::MakeOldFileName(const char* name, const char* extension)
{
    if (!name || name[0] == '\0')
        return {};
    const int budget = NameBudget(extension);
    bool whole = false;
    (void)EscapedName(name, budget - CUT_SLACK - 1, whole);
    if (whole)
        return {};
    return EscapedName(name, budget, whole) + extension;
}

bool cSystemFolders::GetCurrentFolder(VString& outFolder)
{
    char buffer[4096];
    if (!getcwd(buffer, sizeof(buffer)))
        return false;
    outFolder = buffer;
    return true;
}

bool cSystemFolders::SetCurrentFolder(const char* path)
{
    return path && path[0] != '\0' && chdir(path) == 0;
}

bool cSystemFolders::GetExecutableFolder(VString& outFolder)
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof(buffer) - 1))
        return false;  // a cut path would name the wrong folder
    buffer[length] = '\0';
    char* lastSlash = nullptr;
    for (char* c = buffer; *c; ++c)
        if (*c == '/')
            lastSlash = c;
    if (!lastSlash)
        return false;
    if (lastSlash == buffer)
        lastSlash[1] = '\0';   // the program sits in /
    else
        *lastSlash = '\0';
    outFolder = buffer;
    return true;
}

bool cSystemFolders::MakeExecutableFolderCurrent()
{
    VString folder;
    return GetExecutableFolder(folder) && SetCurrentFolder(folder.AsChar());
}

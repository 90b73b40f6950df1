/*
 * Reads whole script files and reports the ones that cannot be used. A read ends in one of three
 * results, and the buffer holds text only on success. The second function words the refusal when
 * the script manager rejects a script.
 */
#include "core/ScriptText.h"

#include "Vision/IVFileInStream.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VPrintableText.h"
#include "Vision/VisFile_cl.h"

#include <algorithm>
#include <string>

eScriptTextRead ScriptText_Read(const char* path, std::vector<char>& text)
{
    text.clear();
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    IVFileInStream* stream = files && path ? files->Open(path) : nullptr;
    // With no stream, RefuseUnopened decides between refused and missing.
    if (!stream)
        return VLoadFailure::RefuseUnopened(path) ? eScriptTextRead::REFUSED : eScriptTextRead::MISSING;
    const int64_t size = stream->GetSize();
    const char* reason = nullptr;
    if (size <= 0)
        reason = "the file is empty";
    else if (size > SCRIPT_TEXT_MAX_BYTES)
        reason = "larger than the 4 MiB a script may take";
    else
    {
        text.resize(static_cast<size_t>(size));
        // The size limit checked above keeps this cast within int.
        if (stream->Read(text.data(), static_cast<int>(size)) != static_cast<int>(size))
            reason = "the file could not be read whole";
    }
    stream->Close();
    if (!reason)
        return eScriptTextRead::READ;
    // Drops what a short read left behind.
    text.clear();
    VLoadFailure::FileRefused("%s: %s", VPrintableText(path).c_str(), reason);
    return eScriptTextRead::REFUSED;
}

void ScriptText_RefuseLoad(const char* path, const char* managerError)
{
    // The report leads with the script's name and may run on with a call stack: its first line says
    // it, once, where Lua's own words name the script again.
    const std::string shown = VPrintableText(path);
    std::string line = managerError ? managerError : "";
    // Without a newline find gives npos, which min turns into the size, so nothing is erased.
    line.erase(std::min(line.find('\n'), line.size()));
    // "a.lua: a.lua:3: text" becomes "a.lua:3: text".
    if (line.rfind(shown + ": " + shown, 0) == 0)
        line.erase(0, shown.size() + 2);
    if (line.empty())
        VLoadFailure::FileRefused("%s: the script did not load", shown.c_str());
    else
        VLoadFailure::FileRefused("%s", line.c_str());
}

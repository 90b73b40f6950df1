#include "core/ScriptText.h"

#include "Vision/IVFileInStream.h"
#include "Vision/VisFile_cl.h"

eScriptTextRead ScriptText_Read(const char* path, std::vector<char>& text)
{
    text.clear();
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    IVFileInStream* stream = files && path ? files->Open(path) : nullptr;
    if (!stream)
        return eScriptTextRead::MISSING;
    const int64_t size = stream->GetSize();
    if (size > 0 && size <= SCRIPT_TEXT_MAX_BYTES)
    {
        text.resize(static_cast<size_t>(size));
        if (stream->Read(text.data(), static_cast<int>(size)) != static_cast<int>(size))
            text.clear();
    }
    stream->Close();
    return text.empty() ? eScriptTextRead::REFUSED : eScriptTextRead::READ;
}

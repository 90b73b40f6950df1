/*
 * Turns JSON files into shared animation sequence sets and transition tables and caches every
 * result. Each load reads the file, looks up its normalised path and contents, and parses only on
 * a miss; a table's key also includes the sequence set it is built on. The readers return false
 * after writing the field and the problem into one fault string, which the load functions report.
 * The cache lock is not held while reading or parsing, so two threads may build the same object,
 * and the one stored first is returned to both.
 */
#include "Vision/VTransitionManager.h"

#include "Vision/IVFileInStream.h"
#include "Vision/VJsonFile.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VModelTable.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VTransitionStateMachine.h"
#include "Vision/VisAnimSequenceSet_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VPrintableText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// Keyed by path and contents: the same file gives the same object, while a file changed or
// found under another data directory is read afresh (what was made from the old one stays, as
// units may still use it).
struct cTransitionCache
{
    std::mutex mLock;
    // A null pointer marks contents that were refused.
    std::map<std::pair<std::string, std::string>, VSmartPtr<VisAnimSequenceSet_cl>> mSets;
    // Each table keeps its set alive, so no other set can take the set's address.
    struct cTable
    {
        VSmartPtr<VisAnimSequenceSet_cl> mSequences;
        std::unique_ptr<VTransitionTable> mTable;
    };
    // One file applied to two sets gives two tables, since lengths and loop flags come from the
    // set.
    std::map<std::tuple<std::string, std::string, const VisAnimSequenceSet_cl*>, cTable> mTables;
    // Every unit that animates asks again: a file that cannot be read is warned about once
    // (it may yet come with a level's archive), and a refused text is kept as refused.
    std::set<std::string> mUnread;
};

cTransitionCache& TransitionCache()
{
    static cTransitionCache cache;
    return cache;
}

// True the first time a file is found unreadable.
bool FirstUnread(const char* path)
{
    cTransitionCache& cache = TransitionCache();
    std::lock_guard<std::mutex> hold(cache.mLock);
    // The insertion is both test and record. Sets and tables share this list, so a path already
    // reported as one is not reported again as the other.
    return cache.mUnread.insert(VModelTable::NormalisePath(path)).second;
}

// Why a file was refused; empty while it is sound.
using tTransitionFault = std::string;

// The result is false in every case, so a reader can record the fault and fail in one return
// statement. Field "blends[3].seconds" with problem "is refused" reads "blends[3].seconds is
// refused".
bool TransitionFault(tTransitionFault& fault, const std::string& field, const char* problem)
{
    fault = field + ' ' + problem;
    return false;
}

// "blends[3]", or with a field "blends[3].seconds".
std::string TransitionField(const char* list, size_t index, const char* field = nullptr)
{
    return std::string(list) + '[' + std::to_string(index) + ']' + (field ? std::string(".") + field : "");
}

bool ReadTransitionFile(const char* path, std::string& text, tTransitionFault& fault)
{
    IVFileInStream* in = VisFile_cl::Get().Open(path);
    if (!in)
        return TransitionFault(fault, "the file", "is missing or cannot be read");
    const int64_t size = in->GetSize();
    // Checked before the buffer is sized, so a huge file costs no memory and the size fits the int
    // that Read takes. 1048576 bytes pass, 1048577 do not.
    bool whole = size >= 0 && size <= VTransitionManager::MAX_FILE_BYTES;
    if (whole)
    {
        text.resize(static_cast<size_t>(size));
        // An empty file needs no read, and a short read counts as a failure.
        whole = size == 0 || in->Read(text.data(), static_cast<int>(size)) == size;
    }
    // Closed before the verdict, so the stream is released on failure as well.
    in->Close();
    if (!whole)
        return TransitionFault(fault, "the file", "is larger than 1 MiB or could not be read whole");
    return true;
}

// Said once a path: a file that is not there is only said; one there that cannot be read is refused.
void SayUnread(const char* what, const char* path, const tTransitionFault& fault)
{
    if (!FirstUnread(path))
        return;
    if (VisFile_cl::Get().Exists(path))
        VLoadFailure::FileRefused("%s '%s' refused: %s", what, VPrintableText(path).c_str(), fault.c_str());
    else
        VisError_cl::Get().Warning("%s '%s' refused: %s", what, VPrintableText(path).c_str(), fault.c_str());
}

bool ParseTransitionFile(const std::string& text, nlohmann::json& root, tTransitionFault& fault)
{
    std::string jsonError;
    if (!VJsonFile::Parse(text.data(), text.size(), root, jsonError))
        return TransitionFault(fault, "the file", jsonError.c_str());
    if (!root.is_object())
        return TransitionFault(fault, "the file", "is not a JSON object");
    return true;
}

bool ReadTransitionName(const nlohmann::json& entry, const char* key, const std::string& field, std::string& name,
                        tTransitionFault& fault)
{
    const char* problem = "is missing, empty, longer than 63 characters or holds control characters";
    // The key is tested first because operator[] on a const JSON object must not be used with a
    // key that is absent.
    if (!entry.contains(key) || !entry[key].is_string())
        return TransitionFault(fault, field, problem);
    const nlohmann::json& value = entry[key];
    name = value.get<std::string>();
    // The size counts bytes, not letters: 40 two-byte UTF-8 letters make 80 and are refused. 63
    // bytes and the terminator just fill a 64-character buffer.
    if (name.empty() || name.size() > static_cast<size_t>(VTransitionManager::MAX_NAME_CHARS))
        return TransitionFault(fault, field, problem);
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and would
    // pass for control characters. The test also refuses an embedded '\0', which would cut the
    // name short once it is handed on as a C string.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return TransitionFault(fault, field, problem);
    return true;
}

// A time in seconds: a finite number from 0 (above 0 when `above`) to MAX_SECONDS.
bool ReadTransitionSeconds(const nlohmann::json& entry, const char* key, const std::string& field, bool above,
                           float& seconds, tTransitionFault& fault)
{
    const char* problem = above ? "is not a number of seconds above 0 and at most 3600"
                                : "is not a number of seconds from 0 to 3600";
    if (!entry.contains(key) || !entry[key].is_number())
        return TransitionFault(fault, field, problem);
    const double value = entry[key].get<double>();
    // The range is tested on the double, before narrowing to float. With `above`, 0 is refused, as
    // for a sequence's length; without it 0 passes and means a blend that takes no time. 3600
    // passes either way.
    if (!std::isfinite(value) || value < 0.0 || (above && value == 0.0) || value > VTransitionManager::MAX_SECONDS)
        return TransitionFault(fault, field, problem);
    seconds = static_cast<float>(value);
    return true;
}

// Appends to `sequences` as it goes, so after a failure the list may be partly filled and the
// caller must not use it.
bool ReadTransitionSequences(const nlohmann::json& root, std::vector<VisAnimSequence_cl>& sequences, tTransitionFault& fault)
{
    if (!root.contains("sequences") || !root["sequences"].is_array())
        return TransitionFault(fault, "sequences", "is missing or not a list");
    const nlohmann::json& list = root["sequences"];
    if (list.empty() || list.size() > static_cast<size_t>(VTransitionManager::MAX_SEQUENCES))
        return TransitionFault(fault, "sequences", "does not hold 1 to 1024 sequences");
    std::set<std::string> names;
    for (size_t index = 0; index < list.size(); ++index)
    {
        const nlohmann::json& entry = list[index];
        if (!entry.is_object())
            return TransitionFault(fault, TransitionField("sequences", index), "is not an object");
        std::string name;
        if (!ReadTransitionName(entry, "name", TransitionField("sequences", index, "name"), name, fault))
            return false;
        // Names compare byte for byte, so "Run" and "run" count as two sequences.
        if (!names.insert(name).second)
            return TransitionFault(fault, TransitionField("sequences", index, "name"), "names a sequence twice");
        // The reference stays valid for the rest of this pass because nothing else is appended
        // until the next one.
        VisAnimSequence_cl& sequence = sequences.emplace_back();
        sequence.mName = name.c_str();
        if (!ReadTransitionSeconds(entry, "seconds", TransitionField("sequences", index, "seconds"), true,
                                   sequence.mSeconds, fault))
            return false;
        if (!entry.contains("looped") || !entry["looped"].is_boolean())
            return TransitionFault(fault, TransitionField("sequences", index, "looped"), "is missing or not true/false");
        sequence.mLooped = entry["looped"].get<bool>();
    }
    return true;
}

// The table must already hold the set's sequences, since each blend's names are checked against
// it. After a failure it may hold some of the blends, so the caller has to drop it.
bool ReadTransitionBlends(const nlohmann::json& root, VTransitionTable& table, tTransitionFault& fault)
{
    float defaultBlend = 0.0f;
    if (!ReadTransitionSeconds(root, "defaultBlendSeconds", "defaultBlendSeconds", false, defaultBlend, fault))
        return false;
    if (!table.SetDefaultBlendTime(defaultBlend))
        return TransitionFault(fault, "defaultBlendSeconds", "is refused");
    // Without a list, every pair uses the default time.
    if (!root.contains("blends"))
        return true;
    const nlohmann::json& list = root["blends"];
    if (!list.is_array() || list.size() > static_cast<size_t>(VTransitionManager::MAX_BLENDS))
        return TransitionFault(fault, "blends", "is not a list of at most 16384 blends");
    // SetBlendTime would silently overwrite an earlier time, so repeats are caught here. Direction
    // counts: Walk to Run and Run to Walk are two different pairs.
    std::set<std::pair<std::string, std::string>> pairs;
    for (size_t index = 0; index < list.size(); ++index)
    {
        const nlohmann::json& entry = list[index];
        if (!entry.is_object())
            return TransitionFault(fault, TransitionField("blends", index), "is not an object");
        std::string from;
        std::string to;
        float seconds = 0.0f;
        if (!ReadTransitionName(entry, "from", TransitionField("blends", index, "from"), from, fault) ||
            !ReadTransitionName(entry, "to", TransitionField("blends", index, "to"), to, fault) ||
            !ReadTransitionSeconds(entry, "seconds", TransitionField("blends", index, "seconds"), false, seconds,
                                   fault))
            return false;
        if (!table.HasSequence(from.c_str()))
            return TransitionFault(fault, TransitionField("blends", index, "from"),
                                   "names no sequence of the sequence set");
        if (!table.HasSequence(to.c_str()))
            return TransitionFault(fault, TransitionField("blends", index, "to"),
                                   "names no sequence of the sequence set");
        if (!pairs.emplace(from, to).second)
            return TransitionFault(fault, TransitionField("blends", index), "repeats an earlier pair");
        if (!table.SetBlendTime(from.c_str(), to.c_str(), seconds))
            return TransitionFault(fault, TransitionField("blends", index, "seconds"), "is refused");
    }
    return true;
}
}

// The file is read before the cache is consulted because its contents are part of the key. A
// changed file therefore misses and is parsed afresh, while an unchanged one costs only the read
// and a lookup.
VisAnimSequenceSet_cl* VTransitionManager::LoadAnimSequenceSet(const char* path)
{
    if (!path)
        path = "";
    std::string text;
    nlohmann::json root;
    std::vector<VisAnimSequence_cl> sequences;
    tTransitionFault fault;
    if (!ReadTransitionFile(path, text, fault))
    {
        SayUnread("Animation sequence set", path, fault);
        return nullptr;
    }
    // The text moves into the key, so from here on it is read from key.second.
    std::pair<std::string, std::string> key(VModelTable::NormalisePath(path), std::move(text));
    cTransitionCache& cache = TransitionCache();
    {
        std::lock_guard<std::mutex> hold(cache.mLock);
        // The entry found may be null: these contents were refused before, and the answer is null
        // again without a second report.
        if (const auto found = cache.mSets.find(key); found != cache.mSets.end())
            return found->second.GetPtr();
    }
    // Stays null on a refusal and is stored that way below.
    VSmartPtr<VisAnimSequenceSet_cl> loaded;
    // The order matters: the sequences are read from the root that parsing fills.
    if (!ParseTransitionFile(key.second, root, fault) || !ReadTransitionSequences(root, sequences, fault))
        VLoadFailure::FileRefused("Animation sequence set '%s' refused: %s", VPrintableText(path).c_str(),
                                  fault.c_str());
    else
        loaded = new VisAnimSequenceSet_cl(path, std::move(sequences));
    // The raw pointer handed out stays valid because the cache entry holds a reference and entries
    // are not removed.
    std::lock_guard<std::mutex> hold(cache.mLock);
    // Another thread may have read it meanwhile: the first one kept is everybody's.
    return cache.mSets.try_emplace(std::move(key), loaded).first->second.GetPtr();
}

const VTransitionTable* VTransitionManager::LoadTransitionTable(VisAnimSequenceSet_cl* sequences, const char* path)
{
    if (!path)
        path = "";
    if (!sequences)
    {
        VisError_cl::Get().Warning("Transition table '%s' refused: there is no sequence set to apply it to",
                                   VPrintableText(path).c_str());
        return nullptr;
    }
    std::string text;
    tTransitionFault fault;
    if (!ReadTransitionFile(path, text, fault))
    {
        SayUnread("Transition table", path, fault);
        return nullptr;
    }
    // The text moves into the key here too, and is parsed from there below.
    std::tuple<std::string, std::string, const VisAnimSequenceSet_cl*> key(VModelTable::NormalisePath(path),
                                                                           std::move(text), sequences);
    cTransitionCache& cache = TransitionCache();
    {
        std::lock_guard<std::mutex> hold(cache.mLock);
        // A null table here is a remembered refusal, already reported when it was first parsed.
        if (const auto found = cache.mTables.find(key); found != cache.mTables.end())
            return found->second.mTable.get();
    }
    auto table = std::make_unique<VTransitionTable>();
    // The sequences go in before the blends are read, because the blends may only name sequences
    // the table knows.
    for (int index = 0; index < sequences->GetSequenceCount(); ++index)
    {
        const VisAnimSequence_cl* sequence = sequences->GetSequence(index);
        (void)table->AddSequence(sequence->mName.AsChar(), sequence->mSeconds, sequence->mLooped);
    }
    nlohmann::json root;
    if (!ParseTransitionFile(std::get<1>(key), root, fault) || !ReadTransitionBlends(root, *table, fault))
    {
        VLoadFailure::FileRefused("Transition table '%s' refused: %s", VPrintableText(path).c_str(), fault.c_str());
        // Drops the partly filled table, so that null is what gets cached and returned.
        table.reset();
    }
    std::lock_guard<std::mutex> hold(cache.mLock);
    // Kept with its set either way, so that a refusal is found again under the same key.
    const auto [kept, added] = cache.mTables.try_emplace(std::move(key));
    // When another thread stored this key first, its table is kept and the one built here is
    // discarded on return.
    if (added)
    {
        kept->second.mSequences = sequences;
        kept->second.mTable = std::move(table);
    }
    // The table sits behind its own pointer in an entry that is not removed, so later insertions
    // do not move it.
    return kept->second.mTable.get();
}

#pragma once
// A file changed on disk by another process while a stream of a file manager holds it: cut short,
// or written over in place. Each case opens two streams on a file of its own, reads four bytes,
// changes the file and reads on: the streams read what is there up to the size seen at open and
// never fault, and a file that came up short is named once however many streams read it.
#include "Support/ReportCollector.h"

#include "Vision/IVFileInStream.h"
#include "Vision/VisError_cl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace FileChangedWhileRead
{
constexpr const char* CONTENTS = "0123456789ABCDEF";

struct cCase
{
    const char* mName;
    void (*mChange)(const std::string& diskPath);
    const char* mRest;   // what a stream reads after its first four bytes
    bool mNamed;         // a refusal names the file
};

inline void WriteInPlace(const std::string& diskPath, const std::string& bytes)
{
    std::fstream file(diskPath, std::ios::in | std::ios::out | std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline const cCase CASES[] = {
    {"cut to nothing", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); }, "", true},
    {"cut in the middle", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 10), 0); }, "456789", true},
    {"written over in place, longer",
     [](const std::string& path) { WriteInPlace(path, "abcdefghijklmnopqrstuvwxyz"); }, "efghijklmnop", false},
    {"cut and written back before the next read",
     [](const std::string& path) {
         ASSERT_EQ(truncate(path.c_str(), 0), 0);
         WriteInPlace(path, "0123456789abcdef");
     },
     "456789abcdef", false},
};

// The rest of a stream in reads of five bytes, until one gives nothing.
inline std::string ReadRest(IVFileInStream& stream)
{
    std::string rest;
    char buffer[5];
    for (int count = stream.Read(buffer, sizeof(buffer)); count > 0; count = stream.Read(buffer, sizeof(buffer)))
        rest.append(buffer, static_cast<size_t>(count));
    return rest;
}

// `open` opens a game path of the folder `diskFolder` through the manager under test; `prefix`
// is put before each case's file name, so that every run names files of its own.
inline void Check(const std::function<IVFileInStream*(const std::string& gamePath)>& open,
                  const std::string& diskFolder, const std::string& prefix)
{
    std::vector<std::string> reports;
    ASSERT_TRUE(VisError_cl::Get().AddCallback(CollectEveryReport, &reports));
    int number = 0;
    for (const cCase& change : CASES)
    {
        SCOPED_TRACE(change.mName);
        const std::string name = prefix + std::to_string(number++) + ".wav";
        const std::string diskPath = diskFolder + "/" + name;
        std::ofstream(diskPath, std::ios::binary) << CONTENTS;
        IVFileInStream* streams[2] = {open(name), open(name)};
        ASSERT_TRUE(streams[0] && streams[1]);
        reports.clear();
        char head[4];
        for (IVFileInStream* stream : streams)
            ASSERT_EQ(stream->Read(head, sizeof(head)), 4);
        change.mChange(diskPath);
        for (IVFileInStream* stream : streams)
        {
            EXPECT_EQ(ReadRest(*stream), change.mRest);
            EXPECT_TRUE(stream->IsEOF());
            EXPECT_EQ(stream->GetSize(), 16) << "the size seen at open";
            ASSERT_TRUE(stream->Seek(4, VFS_SETPOS_SET));
            EXPECT_EQ(ReadRest(*stream), change.mRest) << "read again from where it changed";
            stream->Close();
        }
        const auto named = std::count_if(reports.begin(), reports.end(), [&](const std::string& text) {
            return text.rfind("File '", 0) == 0 &&
                   text.find(name + "' not read: " + diskPath + ": it changed on disk while being read") !=
                       std::string::npos;
        });
        std::string said;
        for (const std::string& text : reports)
            said += text + "\n";
        EXPECT_EQ(named, change.mNamed ? 1 : 0) << said;
        EXPECT_EQ(reports.size(), static_cast<size_t>(named)) << said;
    }
    VisError_cl::Get().RemoveCallback(CollectEveryReport, &reports);
}
}

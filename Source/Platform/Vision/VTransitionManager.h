#pragma once
#include <cstdint>

class VisAnimSequenceSet_cl;
class VTransitionTable;

// Reads animation sequence sets and transition tables from JSON files of our own (the
// engine's formats are closed) and keeps what it made for the life of the process: every
// load of one file with the same contents gives the same object, so all units share it and
// may hold it by pointer. Files are read through the engine's file manager on every load (a
// file changed or gone is seen); paths follow the game's rules ('\' or '/', any ASCII case).
//
// A sequence set:    {"sequences": [{"name": "Gun_Walk", "seconds": 1.0, "looped": true}, ...]}
// A transition table: {"defaultBlendSeconds": 0.2,
//                      "blends": [{"from": "Gun_Walk", "to": "Gun_Run", "seconds": 0.3}, ...]}
// Every field shown is required, except "blends". A file with any fault is refused whole, with
// a warning naming the file and the fault.
class VTransitionManager
{
public:
    static constexpr int MAX_SEQUENCES = 1024;
    static constexpr int MAX_BLENDS = 16384;
    static constexpr int MAX_NAME_CHARS = 63;      // the game copies names into 64-character buffers
    static constexpr double MAX_SECONDS = 3600.0;
    static constexpr int64_t MAX_FILE_BYTES = 1024 * 1024;

    // Null when the file is missing or malformed. The manager holds a reference.
    static VisAnimSequenceSet_cl* LoadAnimSequenceSet(const char* path);
    // The table of the file for models with this sequence set: the set's sequences (lengths
    // and loops) and the file's blend times, whose pairs must name sequences of the set. Null
    // for a null set or a missing or malformed file.
    static const VTransitionTable* LoadTransitionTable(VisAnimSequenceSet_cl* sequences, const char* path);
};

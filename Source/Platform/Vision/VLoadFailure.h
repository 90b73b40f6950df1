#pragma once

#include <cstdint>
#include <string>

// A file the game reads at its start or a level's load that is there but cannot be used (not a
// regular file, unreadable, junk, or lied about by its archive record) ends the run: the game
// never plays on without it in silence. Only the program watches for them; there the run's first
// failure is kept as one line naming the file, and the program prints it and ends with exit
// code 2. A refusal met in play, or where nobody watches, stays a warning said once a run.
// Any thread.
class VLoadFailure
{
public:
    // From now on refusals outside play end the run; the program's start clears an earlier one.
    static void Watch();
    // In play a refusal is a warning; the game's states say when play begins and ends.
    static void SetPlaying(bool playing);
    // Leads the line of a failure from now on ("level outpost cannot be played"); empty for none.
    static void SetLead(const char* lead);

    // A file there but not usable: "<file>: <why>", one line. Ends the run where watched and
    // outside play; a warning all the same, every time.
    static void FileRefused(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The same for files loaders ask for again and again: the warning is said once a run, and
    // again only when `version` differs.
    static void FileRefusedOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void FileRefusedFor(uint64_t version, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // After an open of a game path gave nothing: a file there all the same (an empty one, or an
    // archive entry already refused) is refused by name and the answer is true; a missing one is
    // the caller's to allow.
    static bool RefuseUnopened(const char* gamePath);
    // Whether a refusal now would end the run.
    static bool IsFatal();
    // A failure that ends the run wherever it comes; the first of the run is the one kept.
    static void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

    static bool HasFailed();
    // The kept failure behind its lead; "" while there is none.
    static std::string GetLine();
    // Forgets the failure, the lead, play and watching: a new run or a test's own.
    static void Reset();
};

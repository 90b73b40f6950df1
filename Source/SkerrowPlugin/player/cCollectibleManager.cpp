/*
 * Keeps one flag per collectible index. Marking and asking both turn the object's name into an
 * index through GetIndex and then apply the same range test, so a name that cannot be marked also
 * reads as not collected.
 */
#include "player/cCollectibleManager.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

cCollectibleManager::cCollectibleManager()
{
    for (unsigned char& flag : mCollected)
        flag = 0;
    mCount = COLLECTIBLE_COUNT;
}

cCollectibleManager::~cCollectibleManager()
{
    for (int i = 0; i < mCount; ++i)
        mCollected[i] = 0;
    mCount = 0;
}

int cCollectibleManager::GetIndex(const char* name)
{
    if (!name || !*name)
        return -1;
    std::string rest(name);
    const std::string word = "Collectible";
    // The search resumes where the word was cut out, so repeated words go too:
    // "CollectibleCollectible7" gives 7.
    for (size_t at = rest.find(word); at != std::string::npos; at = rest.find(word, at))
        rest.erase(at, word.size());
    // The whole rest must be one decimal integer (leading blanks allowed).
    const char* text = rest.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // "12a" fails on its trailing letter. "-3" parses and is returned; the callers' range tests
    // refuse it.
    if (end == text || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return -1;
    return static_cast<int>(value);
}

void cCollectibleManager::MarkCollected(const char* name)
{
    const int index = GetIndex(name);
    if (index >= 0 && index < COLLECTIBLE_COUNT && index < mCount)
        mCollected[index] = 1;
}

bool cCollectibleManager::IsCollected(const char* name) const
{
    const int index = GetIndex(name);
    return index >= 0 && index < COLLECTIBLE_COUNT && index < mCount && mCollected[index] != 0;
}

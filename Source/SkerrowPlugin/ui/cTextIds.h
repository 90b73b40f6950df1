#pragma once

// The text ids: each names one row of the localisation table, and scripts see them as
// constants of modules "game" and "Text". A name's value is its row's number.
class cTextIds
{
public:
    static constexpr int TEXT_MIN = 0;
    static constexpr int TEXT_MAX = 2223;
    static constexpr int ERROR_MISSING_TEXT = 1706;

    struct cEntry
    {
        const char* mName;
        int mValue;
    };
    // Every named id in ascending value order; `count` receives their number.
    static const cEntry* GetTable(int& count);
    // The id of a name; -1 for a name that is not an id.
    static int Find(const char* name);
    // The name of an id; null for an id without a name.
    static const char* GetName(int id);

    // Rows the fixed list names for a screen this game does not have (the how-to-play picture's
    // labels) carry names of their own, for what the game shows there; `count` receives their
    // number. Scripts see them as constants beside the fixed names.
    static const cEntry* GetOwnRowNames(int& count);
    // The name a row of the text table carries: its own name, else its id's; null for neither.
    static const char* GetRowName(int id);
    // The id of a fixed or an own row name; -1 for neither.
    static int FindIdByRowName(const char* name);
};

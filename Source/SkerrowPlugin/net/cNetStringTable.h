#pragma once

#include <cstdint>

// The registered strings that could travel as 8-byte ids instead of text. This game
// registers none, so every text travels inline; what remains is the flag the string-table
// check sets, which lets a joining peer report its level loaded.
class cNetStringTable
{
public:
    // False: nothing is ever registered.
    [[nodiscard]] bool FindId(const char* text, uint64_t& id) const { return false; }
    [[nodiscard]] bool FindText(uint64_t id, const char*& text) const { return false; }
    void Register(const char* text) {}

    bool mChecked = false;
};

// The process-wide table, made on first use.
cNetStringTable& GetNetStringTable();

#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cNetwork;

// The small leaderboard view the menu script reads: rows of column texts, filled by a
// best-score query or by a leaderboard answer. The platform manager owns it.
class cLeaderboardManager
{
public:
    static constexpr int CELL_BYTES = 1000;

    explicit cLeaderboardManager(cNetwork* network) : mNetwork(network) {}
    // One row: an empty first column and this user's best on `board`.
    void QueryBestScore(int board);
    void Query(int board);
    // "total#a#b#c#d#e#..." with one user id a row; fewer than two tokens means no data.
    void OnAsyncResult(const char* text, const uint64_t* userIds, int userIdCount);
    int GetTotalNumberOfRows() const { return static_cast<int>(static_cast<uint32_t>(mTotalRows)); }
    // "-" for a row or column that does not exist, "" for column -1. The text lives until
    // the next call.
    const char* GetLeaderboardQueryResult(int row, int column);
    // False for a row that does not exist.
    [[nodiscard]] bool RowUserId(int row, uint64_t& outUser) const;
    int GetRowCount() const { return static_cast<int>(mRows.size()); }

private:
    struct cRow
    {
        uint64_t mUser = 0;
        std::vector<std::string> mColumns;
    };

    cNetwork* mNetwork;
    std::vector<cRow> mRows;
    uint64_t mTotalRows = 0;
    bool mBestScoreQuery = false;
    char mCell[CELL_BYTES] = {};
};

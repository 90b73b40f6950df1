/*
 * Fills a small table of text rows and lets the menus read it cell by cell. Rows come either from
 * the platform's stored best score, at once, or from a '#'-separated answer that OnAsyncResult
 * takes apart; both replace the former rows and only then notify the main menu, so a menu that
 * reads back from the notice sees the new data. Cells are returned through one shared buffer.
 */
#include "net/cLeaderboardManager.h"

#include "net/cNetwork.h"
#include "net/cPlatform.h"
#include "net/iNetworkGame.h"
#include "ui/cMenuSystem.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace
{
// Takes the notice as a member pointer so that callers need not check for a menu; with no main
// menu the notice is dropped.
void NotifyMenus(void (cMenuSystem::*notice)())
{
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        (menus->*notice)();
}
}

void cLeaderboardManager::QueryBestScore(int board)
{
    // Cleared before the lookup, so the table ends with exactly one row; a missing network or
    // platform shows as a score of 0.
    mRows.clear();
    const cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    const int64_t best = platform ? platform->GetBestScore(board) : 0;
    // The best as the store holds it: one past 32 bits is shown whole, not as its low bits.
    char text[24];
    // The longest 64-bit value takes 20 characters with its sign, so 24 bytes hold it and the
    // terminator.
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(best));
    cRow row;
    row.mColumns = {"", text};
    mRows.push_back(std::move(row));
    NotifyMenus(&cMenuSystem::NotifyUpdateBestScore);
}

void cLeaderboardManager::Query(int board)
{
    // Without a network neither the progress nor the query goes out; the present rows stay as they
    // are in either case.
    if (!mNetwork)
        return;
    if (iNetworkGame* owner = mNetwork->GetOwner())
        owner->ReportProgress(0.4f);
    // The store has no ranked lists to page through: the answer is a fixed text, no rows.
    if (cPlatform* platform = mNetwork->GetPlatform())
        (void)platform->QueryLeaderboard();
}

// Splits the text into tokens, reads the total from the first and builds a row from each full
// group of five after it. For "3#a#b#c#d#e#f" the total is 3, the one row holds a, b, the user id,
// d and e, and the leftover f is dropped.
void cLeaderboardManager::OnAsyncResult(const char* text, const uint64_t* userIds, int userIdCount)
{
    std::vector<std::string> tokens;
    // Null text is read as empty, which gives no tokens and ends in the no-data branch.
    const char* at = text ? text : "";
    while (true)
    {
        const char* mark = std::strchr(at, '#');
        if (!mark)
        {
            // The text after the last '#' counts as a token too, unless the string ended on the
            // mark.
            if (*at)
                tokens.emplace_back(at);
            break;
        }
        // Neighbouring marks give no empty token: "7##a" splits into "7" and "a".
        if (mark != at)
            tokens.emplace_back(at, mark);
        at = mark + 1;
    }
    mRows.clear();
    if (tokens.size() < 2)
    {
        mTotalRows = 0;
        NotifyMenus(mBestScoreQuery ? &cMenuSystem::NotifyUpdateBestScore : &cMenuSystem::QueryLeaderboardFinished);
        mBestScoreQuery = false;
        return;
    }
    uint64_t total = 0;
    const std::string& first = tokens[0];
    const auto [ptr, ec] = std::from_chars(first.data(), first.data() + first.size(), total);
    // Text that does not start with a number, or a number past 64 bits, gives a total of 0; the
    // rows are still read.
    mTotalRows = ec == std::errc() ? total : 0;
    (void)ptr;
    int nextUser = 0;
    // The bound asks for a whole group: with 6 tokens group 1 passes (1 + 5 <= 6) and group 6 does
    // not.
    for (size_t group = 1; group + 5 <= tokens.size(); group += 5)
    {
        cRow row;
        // Ids are matched to rows by position; a row beyond the end of the id array keeps user 0.
        if (userIds && nextUser < userIdCount)
            row.mUser = userIds[nextUser];
        ++nextUser;
        char userText[24];
        std::snprintf(userText, sizeof(userText), "%llu", static_cast<unsigned long long>(row.mUser));
        // The third column is the id from userIds written as text, not the group's own third
        // token.
        row.mColumns = {tokens[group], tokens[group + 1], userText, tokens[group + 3], tokens[group + 4]};
        mRows.push_back(std::move(row));
    }
    NotifyMenus(mBestScoreQuery ? &cMenuSystem::NotifyUpdateBestScore : &cMenuSystem::QueryLeaderboardFinished);
    mBestScoreQuery = false;
}

// A missing row gives "-" even for column -1; the empty answer needs a row that exists.
const char* cLeaderboardManager::GetLeaderboardQueryResult(int row, int column)
{
    const char* answer = "-";
    if (row >= 0 && row < static_cast<int>(mRows.size()))
    {
        const cRow& found = mRows[static_cast<size_t>(row)];
        if (column == -1)
            answer = "";
        else if (column >= 0 && column < static_cast<int>(found.mColumns.size()))
            answer = found.mColumns[static_cast<size_t>(column)].c_str();
    }
    // Copying into the member buffer keeps the returned text valid when the rows are rebuilt; a
    // cell longer than 999 characters is cut.
    std::snprintf(mCell, sizeof(mCell), "%s", answer);
    return mCell;
}

bool cLeaderboardManager::RowUserId(int row, uint64_t& outUser) const
{
    // On failure outUser is left untouched, so the caller must look at the result first.
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return false;
    outUser = mRows[static_cast<size_t>(row)].mUser;
    return true;
}

/*
 * Turns a unit's state into one line of text inside a buffer the caller owns. A small writer
 * appends piece by piece and cuts whatever no longer fits, so the formatting code appends without
 * checking lengths itself. A flying state of non-zero replaces the whole line with a take-off or
 * landing text and the rotor speed; otherwise the line holds behaviour, step, the keys that have a
 * text, team and net id.
 */
#include "ai/units/cUnitStatusLine.h"

#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/TeamRelations.h"

#include <cstdio>
#include <cstring>

namespace
{
// Keeps mLength at most mSize - 1 and a terminator at mLength. With a size of 0 nothing is written
// and the length stays 0.
class cLineWriter
{
public:
    cLineWriter(char* buffer, size_t size) : mBuffer(buffer), mSize(size)
    {
        if (mSize > 0)
            mBuffer[0] = '\0';
    }

    void Append(const char* text)
    {
        if (!text || mSize == 0)
            return;
        // The subtraction cannot wrap, since mLength never passes mSize - 1: with size 8 and 5
        // characters written, 2 more fit and the last byte stays for the terminator.
        const size_t room = mSize - 1 - mLength;
        size_t length = std::strlen(text);
        if (length > room)
            length = room;
        std::memcpy(mBuffer + mLength, text, length);
        mLength += length;
        mBuffer[mLength] = '\0';
    }

    // A field shown only when it has a text.
    void AppendField(const char* open, const char* text, const char* close)
    {
        if (!text || text[0] == '\0')
            return;
        Append(open);
        Append(text);
        Append(close);
    }

    size_t GetLength() const { return mLength; }

private:
    char* mBuffer;
    size_t mSize;
    size_t mLength = 0;
};
}

const char* UnitStatus_GetBehaviourName(int behaviour)
{
    const char* name = StateMachine_GetDebugName(behaviour);
    return name ? name : "?";
}

size_t UnitStatus_Format(char* buffer, size_t size, const cUnitStatus& status)
{
    cLineWriter line(buffer, size);
    if (status.mFlyState != 0)
    {
        char rotor[32];
        std::snprintf(rotor, sizeof(rotor), "%.2f", static_cast<double>(status.mRotorSpeed));
        line.Append(status.mFlyState == 1 ? "Take Off, " : "Landing, ");
        line.Append(rotor);
        return line.GetLength();
    }
    line.Append(UnitStatus_GetBehaviourName(status.mBehaviour));
    line.Append("/");
    // One character from '0' on; a step that gives no printable character shows as '?'.
    const char step[2] = {status.mBehaviourStep >= 0 && status.mBehaviourStep <= '~' - '0'
                              ? static_cast<char>('0' + status.mBehaviourStep)
                              : '?',
                          '\0'};
    line.Append(step);
    line.AppendField(" ObjectKey[ ", status.mObjectKey, " ]");
    line.AppendField(" UnitScriptId[ ", status.mScriptId, " ]");
    line.AppendField(" SettingsKey[ ", status.mSettingsKey, " ]");
    line.Append(" Team[");
    line.Append(TeamRelation_GetTeamName(status.mTeam));
    line.Append("]");
    char netId[32];
    std::snprintf(netId, sizeof(netId), " NetID[ %d ]", static_cast<int>(status.mNetId));
    line.Append(netId);
    return line.GetLength();
}

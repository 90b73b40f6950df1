#pragma once

class VModule;
class VType;

// A console command: its name and the type record of the action class that runs it.
// Records are constant-initialised statics; a module lists the ones registered with it.
class VActionType
{
public:
    constexpr VActionType(const char* commandName, VType* type) : mCommandName(commandName), mType(type) {}
    ~VActionType();                                  // leaves its module's list
    VActionType(const VActionType&) = delete;
    VActionType& operator=(const VActionType&) = delete;

    const char* GetCommandName() const { return mCommandName ? mCommandName : ""; }
    VType* GetType() const { return mType; }
    VModule* GetModule() const { return mModule; }
    VActionType* GetNextInModule() const { return mNextInModule; }

private:
    friend class VModule;
    const char* mCommandName;
    VType* mType;
    VModule* mModule = nullptr;
    VActionType* mNextInModule = nullptr;
};

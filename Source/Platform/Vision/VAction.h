#pragma once
#include "Vision/VTypedObject.h"

class VActionManager;
class VArgList;

// A console command's class. The action manager creates one through its type record
// for each command it runs, calls Do with the command's arguments and deletes it.
class VAction : public VTypedObject
{
    V_DECLARE_DYNAMIC(VAction)

public:
    VAction() = default;
    ~VAction() override;

    // Runs the command; 1 for success. Argument 1 is the first after the command name.
    virtual int Do(const VArgList& args) = 0;
    virtual bool Undo() { return false; }
    virtual bool Redo() { return false; }
    virtual bool IsUndoable() const { return false; }
    virtual bool IsLoggable() const { return true; }

    // One line of output on the console that runs the action (the engine's console for
    // an action run by hand).
    void Print(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
    friend class VActionManager;
    VActionManager* mConsole = nullptr;
};

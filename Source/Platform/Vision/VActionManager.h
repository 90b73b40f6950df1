#pragma once

#include <string>
#include <vector>

class VActionType;
class VModule;

// The engine console's command runner: finds a command among the actions of the
// modules registered with it, runs it, and keeps what the actions print, a line an
// entry, for the console's scroll-back (and the tests).
class VActionManager
{
public:
    static constexpr int MAX_OUTPUT_LINES = 512;   // older lines scroll away
    static constexpr int MAX_LINE_CHARS = 1024;    // longer lines are cut

    // False for null or a module registered already.
    [[nodiscard]] bool RegisterModule(VModule* module);
    bool UnregisterModule(VModule* module);        // false when not registered
    bool IsModuleRegistered(const VModule* module) const;

    // The action of that command (matched without regard to case) among the registered
    // modules that the engine still lists, earlier registered modules first; else null.
    VActionType* FindAction(const char* commandName) const;

    // Runs one command line and answers the action's result; 0 when no action ran
    // (an empty line, a line that does not parse, an unknown command), with the reason
    // printed for the last two.
    int Execute(const char* commandLine);

    // Appends text to the output, one entry a line.
    void Print(const char* text);
    int GetOutputLineCount() const { return static_cast<int>(mOutput.size()); }
    const char* GetOutputLine(int index) const;    // "" outside
    void ClearOutput() { mOutput.clear(); }

private:
    std::vector<VModule*> mModules;
    std::vector<std::string> mOutput;
};

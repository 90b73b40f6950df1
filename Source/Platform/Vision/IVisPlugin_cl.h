#pragma once

// An engine plug-in. The engine initialises each at most once and de-initialises
// them in reverse order when it unloads its plug-ins.
class IVisPlugin_cl
{
public:
    virtual ~IVisPlugin_cl() = default;
    virtual void InitPlugin() = 0;
    virtual void DeInitPlugin() = 0;
    virtual const char* GetPluginName() = 0;

    void InitEnginePlugin();
    void DeInitEnginePlugin();
    bool IsInitialized() const { return mInitialized; }

private:
    bool mInitialized = false;
};

using VGetEnginePluginFn = IVisPlugin_cl* (*)();

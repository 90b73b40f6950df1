#pragma once

class VCallback;

// What a callback hands its handlers; engines add fields in subclasses.
class IVisCallbackDataObject_cl
{
public:
    explicit IVisCallbackDataObject_cl(VCallback* sender) : mSender(sender) {}
    virtual ~IVisCallbackDataObject_cl() = default;

    VCallback* mSender;
};

class IVisCallbackHandler_cl
{
public:
    virtual ~IVisCallbackHandler_cl() = default;
    virtual void OnHandleCallback(IVisCallbackDataObject_cl* data) = 0;
    // Handlers with a lower key run first; equal keys keep registration order.
    virtual int GetCallbackSortingKey(VCallback* callback) { return 0; }
};

// One engine event with its ordered list of handlers.
class VCallback
{
public:
    static constexpr int MAX_HANDLERS = 64;

    explicit VCallback(const char* name) : mName(name) {}

    // False when the handler is already registered or the list is full.
    bool RegisterCallback(IVisCallbackHandler_cl* handler);
    bool DeregisterCallback(IVisCallbackHandler_cl* handler);
    bool IsRegistered(const IVisCallbackHandler_cl* handler) const;
    int GetHandlerCount() const { return mCount; }
    const char* GetName() const { return mName; }

    // A null data object sends a plain one naming this callback.
    void TriggerCallbacks(IVisCallbackDataObject_cl* data = nullptr);

private:
    const char* mName;
    IVisCallbackHandler_cl* mHandlers[MAX_HANDLERS] = {};
    int mCount = 0;
};

// The engine's callbacks that the game hooks.
struct VisCallbacks_cl
{
    VCallback OnEngineInit{"OnEngineInit"};
    VCallback OnEngineDeInit{"OnEngineDeInit"};
    VCallback OnEditorModeChanged{"OnEditorModeChanged"};
    VCallback OnBeforeSceneLoaded{"OnBeforeSceneLoaded"};
    VCallback OnAfterSceneLoaded{"OnAfterSceneLoaded"};
    VCallback OnWorldDeInit{"OnWorldDeInit"};          // a scene is about to be unloaded
    VCallback OnWorldDeInitDone{"OnWorldDeInitDone"};  // the world is gone, before the next scene loads
    VCallback OnFrameBegin{"OnFrameBegin"};
    VCallback OnFrameEnd{"OnFrameEnd"};
    VCallback OnRegisterScriptFunctions{"OnRegisterScriptFunctions"};
    VCallback OnRenderHook{"OnRenderHook"};
};

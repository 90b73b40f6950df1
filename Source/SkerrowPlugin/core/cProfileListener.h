#pragma once

// Told when the profile finishes a load or a save. The platform manager listens: after a
// load it answers with cProfile::Check, which falls back to defaults when the load failed.
class cProfileListener
{
public:
    virtual ~cProfileListener() = default;
    virtual void ProfileLoaded(bool failed) = 0;
    virtual void ProfileSaved(bool failed) = 0;
};

#pragma once

struct ZipLoadRequest;

// Whoever asked for a background load and is told when it is open (an entity, through its
// notification operation).
class iZipLoadReceiver
{
public:
    virtual void OnEntityEvent(ZipLoadRequest* request) = 0;

protected:
    ~iZipLoadReceiver() = default;
};

// A requester's entity handle as the loader keeps it; (-1, -1) for none.
struct cZipLoadRequester
{
    int index = -1;
    int serial = -1;
};

// What the background loader needs of the game around it; the game manager installs one.
// Without a host no requester resolves and the game never counts as in live play.
class iZipLoadHost
{
public:
    // The requester if its slot still holds the same entity, else null.
    virtual iZipLoadReceiver* ResolveRequester(const cZipLoadRequester& requester) = 0;
    // A play state runs with no state change pending, the in-game overlay shown and the
    // bullet camera idle: the player is watching, so loading yields to a slow frame rate.
    virtual bool IsLivePlay() = 0;
    // The in-game overlay exists and is hidden (a cutscene): more loads per step.
    virtual bool IsOverlayHidden() = 0;

protected:
    ~iZipLoadHost() = default;
};

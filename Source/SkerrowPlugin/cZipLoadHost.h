#pragma once
#include "core/iZipLoadHost.h"

// The game around the background loader: requesters are entities reached by handle, and
// live play is read from the game state, the overlay and the bullet camera.
class cZipLoadHost final : public iZipLoadHost
{
public:
    iZipLoadReceiver* ResolveRequester(const cZipLoadRequester& requester) override;
    bool IsLivePlay() override;
    bool IsOverlayHidden() override;
};

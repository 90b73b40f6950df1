#pragma once
#include "core/iUserNameQuery.h"

// The platform session object of the platform manager. So far it answers only who the
// local user is; sessions, lobbies and the input-blocking flag arrive with the manager.
class cNetwork : public iUserNameQuery
{
public:
    void QueryUserName(char (&name)[NAME_BUFFER_SIZE]) const override;
};

#include "net/cNetwork.h"

#include "System/cPlatformUser.h"
#include "Vision/VString.h"

#include <algorithm>
#include <cstring>

void cNetwork::QueryUserName(char (&name)[NAME_BUFFER_SIZE]) const
{
    VString userName;
    if (!cPlatformUser::GetName(userName))
        return;
    const size_t length = std::min<size_t>(static_cast<size_t>(userName.GetLength()), NAME_BUFFER_SIZE - 1);
    std::memcpy(name, userName.AsChar(), length);
    name[length] = '\0';
}

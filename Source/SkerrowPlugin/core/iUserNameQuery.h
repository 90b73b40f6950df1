#pragma once

// Asks the platform who is signed in; the profile names its file after the answer. The
// platform session object answers it, so the core never reaches into the network layer.
class iUserNameQuery
{
public:
    static constexpr int NAME_BUFFER_SIZE = 512;

    virtual ~iUserNameQuery() = default;
    // Writes the signed-in user's name, cut to fit and terminated; leaves the buffer as it
    // was when the platform knows no user.
    virtual void QueryUserName(char (&name)[NAME_BUFFER_SIZE]) const = 0;
};

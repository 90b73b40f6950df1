#pragma once

class VString;

// The user signed in on this machine, as the store client would report them. Until the
// store layer exists the name comes from the environment.
class cPlatformUser
{
public:
    // $VALDRAKE_USER_NAME, else $USER, else $LOGNAME; an empty variable counts as unset.
    // False, with `outName` emptied, when none of them names anyone.
    [[nodiscard]] static bool GetName(VString& outName);
    // The name the store signs in and shows: GetName's, else the account's own name in the
    // password database (where no login set the variables), else "player".
    static void GetSignInName(VString& outName);
};

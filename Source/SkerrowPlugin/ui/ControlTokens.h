#pragma once

class cPlayer;

// The pictures and names behind the control tokens of on-screen texts ("#FirePrimary#"):
// the icon table (portraits, markers, device pictures), the pictures of bound controls and
// the keyboard's display names.

// The icon table's texture of exactly that name (case counts); null when no row has it.
const char* FindIconTexture(const char* name);
// The first icon-table row, in table order, whose name occurs in `key`; null when none.
const char* FindIconNameInKey(const char* key);
int GetIconTableSize();
// The picture of an engine control code; null for a control without one.
const char* FindControlIconTexture(int controlCode);
// The display name of a keyboard control code 76..221 ("UNSUPPORTED" for the codes between
// without a name); null outside.
const char16_t* GetKeyDisplayName(int controlCode);
// The input action code of a name; -1 when absent.
int FindActionByName(const char* name);
// The menu input's keyboard-mode flag: while set (the start), texts show keyboard and mouse
// pictures and key names; clear, pad pictures.
bool IsKeyboardMode();
void SetKeyboardMode(bool on);
// Whether texts shown to the player name keys (else pad buttons): on a split screen the
// player's own device; otherwise, and for null, the keyboard-mode flag.
bool IsKeyboardPlayer(const cPlayer* player);
// The texture of a token's icon for the player's device (null: the first player), or null
// (no icon).
const char* FindTokenIconTexture(const char* name, const cPlayer* player = nullptr);

// Keyboard and mouse play only: each token names the key the profile binds to its action
// slot (0..30). The text is rewritten in place within `capacity` units including the zero.
// The player (null: the first) must be a keyboard player.
void ReplaceControlTokens(char16_t* text, int capacity, const cPlayer* player = nullptr);

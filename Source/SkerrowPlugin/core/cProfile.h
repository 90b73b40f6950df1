#pragma once
#include "Vision/VString.h"
#include "Vision/VTypedObject.h"

#include <cstdint>

class cProfileListener;
class iUserNameQuery;

// What the game remembers about the player between runs: options, campaign progress,
// counters and key bindings. Held as the exact block of the profile file, one file per
// platform user, guarded by a CRC-32. The platform manager owns the one instance.
class cProfile : public VTypedObject
{
public:
    static constexpr int FILE_SIZE = 344;
    static constexpr int OLD_FILE_SIZE = 280;      // written before the key bindings grew
    static constexpr int CHECKSUM_OFFSET = 340;
    static constexpr int LEVEL_COUNT = 13;
    static constexpr int LEVEL_ROWS = 3;
    static constexpr int MAX_NAME_BYTES = 1023;
    static constexpr int PATH_BUFFER_SIZE = 512;

    // The block's fields in file order, named as the menu script names them.
    enum class Field : int
    {
        Version,
        Continue,
        Control,
        KeyboardLayout,
        ControllerLayout,
        ControllerLayout2,
        MouseSpeed,
        Vibration,
        Language,           // 1-based
        Subtitle,
        Music,
        Sound,
        Antialias,
        Vsync,
        ResolutionWidth,
        ResolutionHeight,
        GraphicsDetail,     // 0 "Minimum" to 4 "Maximum"
        Level,              // entry row * LEVEL_COUNT + level
        Heli,
        UsedHeli,
        Skin,
        HeliKillCount,
        UnitKillCount,
        BuildingKillCount,
        SmashCount,
        HiddenCrate,
        OndoKill,
        LostArkFound,
        RefineControl,      // 0-17 keyboard control codes, 18-20 triggers of the mouse buttons
        InvertY,
        Reserved,
        Count
    };

    // Neither is owned; the listener may be null.
    cProfile(const iUserNameQuery* network, cProfileListener* listener);
    ~cProfile() override;

    // Reads this user's file (an old 280-byte one is upgraded and saved at once) and tells
    // the listener, who answers with Check. False when there was no readable profile.
    [[nodiscard]] bool Load();
    // Replaces this user's file with the block; the old file stays whole until the new one
    // is complete. Tells the listener.
    [[nodiscard]] bool Save();
    // After a load: a failed load or a checksum that does not match brings back the defaults;
    // otherwise fields outside their range take their default. Either repair is saved, except
    // over something that is there but could not be read (a folder, a pipe, no permission):
    // that stays untouched until a save the player asks for succeeds.
    void Check(bool verify);
    void SetDefaults();
    // The menu's unlock-everything and reset-progress commands; both save.
    [[nodiscard]] bool UnlockAll();
    [[nodiscard]] bool ResetProgress();

    // Cut to MAX_NAME_BYTES at a whole character.
    void SetName(const VString& name);
    void SetNameW(const VUniString& name);
    const VString& GetName() const { return mUserName; }

    // <application data>/Valdrake/<user>.profile, or <working folder>/<user>.profile when
    // there is no application data folder. False when the path does not fit the buffer.
    [[nodiscard]] bool GetFilePath(char (&path)[PATH_BUFFER_SIZE]) const;

    static int GetFieldCount(Field field);                      // entries; 0 for no field
    int16_t Get(Field field, int index = 0) const;              // 0 outside the field
    [[nodiscard]] bool Set(Field field, int16_t value, int index = 0);  // false outside the field

    int16_t GetResolutionWidth() const { return Get(Field::ResolutionWidth); }
    int16_t GetResolutionHeight() const { return Get(Field::ResolutionHeight); }
    uint16_t GetVsync() const { return static_cast<uint16_t>(Get(Field::Vsync)); }
    void SetResolution(int16_t width, int16_t height);

private:
    const iUserNameQuery* mNetwork;
    VString mUserName;
    uint8_t mBlock[FILE_SIZE];          // little-endian, byte for byte the file
    cProfileListener* mListener;
    bool mUnreadableOnDisk = false;     // the last load found a file it could not read
};

// The profile the platform manager made, or null before it exists.
cProfile* GetProfile();

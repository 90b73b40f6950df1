#pragma once

// Message boxes of a program without a window: the text goes to stderr, where
// a player starting the game from a terminal or a launcher's log sees it.
class cMessageBox
{
public:
    enum Icon : int
    {
        ICON_NONE = 0,
        ICON_INFORMATION,
        ICON_WARNING,
        ICON_ERROR,
    };

    // One line: "[error] Caption: text"; an empty or null caption leaves out "Caption: ".
    static void Show(const char* caption, const char* text, Icon icon);
};

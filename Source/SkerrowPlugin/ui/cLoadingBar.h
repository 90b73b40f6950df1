#pragma once

// The loading bar drawn while scenes load; none exists until Init places one.
class cLoadingBar
{
public:
    static cLoadingBar* Instance();
    // Places the bar at a screen position, making it when there is none yet.
    static void Init(int x, int y);
    static void DeInit();
    // Whether scene loads show the bar; kept apart from the bar itself, since a
    // load may hide it before any bar exists.
    static void SetVisible(bool visible);
    static bool IsVisible();

    void Update(float progress) { mProgress = progress; }
    float GetProgress() const { return mProgress; }
    int GetX() const { return mX; }
    int GetY() const { return mY; }

private:
    float mProgress = 0.0f;
    int mX = 0;
    int mY = 0;
};

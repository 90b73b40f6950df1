#pragma once

#include <memory>

class cRichText;

// The press-a-button prompt of the title and loading screens: text 1431 in the bold font,
// centred near the bottom of the screen, pulsing with its owner's clock. Its button pictures
// follow the device in use, so the owner lays it out again when the device changes.
class cPressPrompt
{
public:
    static constexpr int TEXT_ID = 1431;
    static constexpr float Y = 300.0f;

    cPressPrompt();
    ~cPressPrompt();
    cPressPrompt(const cPressPrompt&) = delete;
    cPressPrompt& operator=(const cPressPrompt&) = delete;

    // The screens give their icons different orders (the title 1000, the loading screen -1000).
    void LayOut(int iconOrder);
    // Draws the prompt this frame in white at the alpha, 0 to 255; laid out again first when
    // the window changed size.
    void Draw(int alpha);
    // Hides its button pictures while it is not drawn.
    void Hide();
    const cRichText& GetText() const { return *mText; }
    int GetLayoutCount() const { return mLayouts; }

    // A triangle wave between 0 and 1 over a clock that runs at two units a second: 0, 1, 0
    // once a second.
    static float PulseOf(float clock);

private:
    std::unique_ptr<cRichText> mText;
    int mLayouts = 0;
    int mIconOrder = 0;
    float mLaidOutWidth = 0.0f;    // the video size the layout was made for
    float mLaidOutHeight = 0.0f;
};

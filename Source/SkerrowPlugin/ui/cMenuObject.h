#pragma once

#include "ui/cMenuControl.h"
#include "ui/tMenuAnimator.h"

// Colour composition with the parent; the values are the script's constants.
enum eColorMode : int
{
    COLOR_MULTIPLY = 0,
    COLOR_MULTIPLY_ALPHA = 1,
    COLOR_ADD = 2,
    COLOR_SET = 3,
    COLOR_MAX = 4,
};

// A drawable menu control: size, position, scale, rotation and colour, each set at once or
// animated, composed with the parent's into world values that the drawing widgets use.
// Positions and sizes are in the 1280 x 720 virtual screen's units.
class cMenuObject : public cMenuControl
{
    V_DECLARE_DYNCREATE(cMenuObject)

public:
    // Bit 0: size and scale do not follow the parent's scale.
    static constexpr int FLAG_OWN_SCALE = 1;

    cMenuObject();

    void Update() override;
    float GetWorld(int property) const override;

    void SetFlag(int flags) { mFlags = flags; }
    int GetFlag() const { return mFlags; }
    void SetAlign(int alignment) { mAlignment = alignment; }
    int GetAlign() const { return mAlignment; }
    void SetColorMode(int mode) { mColorMode = mode; }

    // One property (eMenuProperty); outside the list nothing happens and 0 is read.
    void SetProperty(int property, float value, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    float GetProperty(int property) const;
    void SetSizeXY(float x, float y, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    void SetPositionXY(float x, float y, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    void SetScaleXY(float x, float y, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    void SetColorRGB(float r, float g, float b, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    void SetColorRGBA(float r, float g, float b, float a, float time = 0.0f, const char* script = nullptr,
                      int loop = LOOP_NONE);
    // Both values at once, the animators left alone.
    void SetSize(float x, float y);
    void SetPosition(float x, float y);

    // Pointer hover and click over this object's world rectangle.
    void HandlePointer();

protected:
    // An image stops following its texture's size on the axes a size setter names.
    virtual void OnSizeSet(bool /*x*/, bool /*y*/) {}
    void ComputeWorld();

private:
    int mFlags = 0;
    int mAlignment = 4;
    int mColorMode = COLOR_MULTIPLY;
    float mProperties[PROP_COUNT] = {0, 0, 0, 0, 1, 1, 0, 255, 255, 255, 255};
    tMenuAnimator<float> mAnimators[PROP_COUNT];
    float mWorld[PROP_COUNT] = {};
};

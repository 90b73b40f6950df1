#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VColorRef.h"
#include "Vision/VString.h"
#include "Vision/VisShaders_cl.h"
#include "Vision/VisVector_cl.h"

class VisScreenMask_cl;

// One thing drawn on top of the 3D picture, in pixels of each render context its bitmask
// selects, relative to that context's viewport.
struct VisDrawItem2D
{
    enum Kind : int
    {
        KIND_MASK = 0,    // a screen mask's texture (or colour) over the rectangle
        KIND_TEXT = 1,    // mText in the built-in font, mHeight pixels a line, from mX, mY
        KIND_QUAD = 2,    // a texture's range over the rectangle, drawn by a GUI paint
    };
    int mKind = KIND_MASK;
    VString mTexture;
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mU0 = 0.0f;
    float mV0 = 0.0f;
    float mU1 = 1.0f;
    float mV1 = 1.0f;
    VColorRef mColor;
    int mOrder = 0;
    uint32_t mContextMask = 0xFFFFFFFFu;
    VString mText;
    int mFontSlot = -1;   // the game's font a text is drawn in; -1 the built-in font
    // Degrees clockwise on the screen about the pivot (pixels); 0 draws upright.
    float mAngle = 0.0f;
    float mPivotX = 0.0f;
    float mPivotY = 0.0f;
    // A mask's texture repeats outside 0..1 instead of stretching its edge.
    bool mWrap = false;
    // A mask's technique, referenced for the frame; null draws it plainly.
    VSmartPtr<VCompiledTechnique> mTechnique;
};

// A line in the world the game asked to see for one frame.
struct VisDebugLine
{
    VisVector_cl mStart;
    VisVector_cl mEnd;
    VColorRef mColor;
    float mWidth = 1.0f;    // as asked; the core-profile renderer draws every line one pixel wide
};

// The frame's draw list: what the 2D layer shows this frame, and the frame's debug lines.
// The application empties it when a frame begins; the screen masks join it when the frame
// is drawn. The headless back end keeps it for tests to read; a renderer draws from it.
class VisDrawList_cl
{
public:
    static constexpr int MAX_ITEMS = 8192;
    static constexpr int MAX_LINES = 16384;
    static constexpr int MAX_TEXT_CHARS = 1023;

    static VisDrawList_cl& Frame();

    void Clear();
    // False, and nothing is added, once the list is full or for a value that is not finite.
    bool AddText(float x, float y, const char* text, VColorRef color, int order, float lineHeight,
                 uint32_t contextMask = 0xFFFFFFFFu, int fontSlot = -1, float angle = 0.0f, float pivotX = 0.0f,
                 float pivotY = 0.0f);
    // A textured quad in pixels, the texture repeating outside 0..1; kept when the masks are
    // gathered. False as AddText.
    bool AddQuad(float x, float y, float width, float height, const char* texture, float u0, float v0, float u1,
                 float v1, VColorRef color, int order = 0, uint32_t contextMask = 0xFFFFFFFFu);
    bool AddLine(const VisVector_cl& start, const VisVector_cl& end, VColorRef color, float width = 1.0f);
    // Replaces the masks taken before with every visible live mask, in creation order.
    void GatherScreenMasks();
    bool HasScreenMasks() const { return mMasksGathered; }

    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    const VisDrawItem2D* GetItem(int index) const;   // null outside
    // Item indices in the order they are painted: highest order first, so the lowest
    // ends on top; equal orders keep the order they were added in.
    void GetPaintOrder(std::vector<int>& indices) const;
    int GetLineCount() const { return static_cast<int>(mLines.size()); }
    const VisDebugLine* GetLine(int index) const;    // null outside
    int GetDroppedCount() const { return mDropped; }
    // The 2D items in paint order, bottom first, one a line:
    //   mask <order> <contexts hex> <x> <y> <w> <h> <AARRGGBB> <texture or -> [<technique>]
    //   text <order> <contexts hex> <x> <y> <font slot or -> <AARRGGBB> <UTF-8 text>
    //   quad <order> <contexts hex> <x> <y> <w> <h> <u0> <v0> <u1> <v1> <AARRGGBB> <texture or ->
    // False when the file cannot be written.
    [[nodiscard]] bool WriteText(const char* fileName) const;

private:
    bool AddMask(const VisScreenMask_cl& mask);

    std::vector<VisDrawItem2D> mItems;
    std::vector<VisDebugLine> mLines;
    bool mMasksGathered = false;
    int mDropped = 0;
};

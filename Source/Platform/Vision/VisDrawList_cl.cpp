/*
 * Collects the 2D items and debug lines of one frame and gives them back in paint order. Clear
 * starts a frame, the Add methods append while there is room, and GatherScreenMasks copies in the
 * visible masks. Readers then take GetPaintOrder and fetch items by index, as WriteText does to
 * list the frame as text. Items keep the order they were added in, because that order settles ties
 * in painting.
 */
#include "Vision/VisDrawList_cl.h"

#include "Vision/VisScreenMask_cl.h"
#include "System/cOutputFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

VisDrawList_cl& VisDrawList_cl::Frame()
{
    static VisDrawList_cl list;
    return list;
}

void VisDrawList_cl::Clear()
{
    // Clearing a vector keeps its capacity, so later frames of a similar size can fill it without
    // growing it again.
    mItems.clear();
    mLines.clear();
    mMasksGathered = false;
    mDropped = 0;
}

bool VisDrawList_cl::AddText(float x, float y, const char* text, VColorRef color, int order, float lineHeight,
                             uint32_t contextMask, int fontSlot, float angle, float pivotX, float pivotY)
{
    if (!text || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(lineHeight) || lineHeight <= 0.0f ||
        !std::isfinite(angle) || !std::isfinite(pivotX) || !std::isfinite(pivotY) ||
        GetItemCount() >= MAX_ITEMS)
    {
        ++mDropped;
        return false;
    }
    VisDrawItem2D item;
    item.mKind = VisDrawItem2D::KIND_TEXT;
    item.mX = x;
    item.mY = y;
    item.mHeight = lineHeight;
    item.mColor = color;
    item.mOrder = order;
    item.mContextMask = contextMask;
    // Text is cut to MAX_TEXT_CHARS bytes, and strnlen stops there, so a longer string is not read
    // to its end.
    item.mText = VString(text, static_cast<int>(strnlen(text, MAX_TEXT_CHARS)));
    item.mFontSlot = fontSlot;
    item.mAngle = angle;
    item.mPivotX = pivotX;
    item.mPivotY = pivotY;
    mItems.push_back(std::move(item));
    return true;
}

bool VisDrawList_cl::AddLine(const VisVector_cl& start, const VisVector_cl& end, VColorRef color, float width)
{
    const bool finite = std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(start.z) &&
                        std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z);
    // Lines have a limit of their own, so a full item list does not keep them out, but both count
    // their losses in mDropped.
    if (!finite || GetLineCount() >= MAX_LINES)
    {
        ++mDropped;
        return false;
    }
    mLines.push_back({start, end, color, width});
    return true;
}

bool VisDrawList_cl::AddQuad(float x, float y, float width, float height, const char* texture, float u0, float v0,
                             float u1, float v1, VColorRef color, int order, uint32_t contextMask)
{
    for (float value : {x, y, width, height, u0, v0, u1, v1})
        if (!std::isfinite(value))
            return false;
    if (GetItemCount() >= MAX_ITEMS)
    {
        ++mDropped;
        return false;
    }
    VisDrawItem2D item;
    item.mKind = VisDrawItem2D::KIND_QUAD;
    item.mTexture = texture ? texture : "";
    item.mX = x;
    item.mY = y;
    item.mWidth = width;
    item.mHeight = height;
    item.mU0 = u0;
    item.mV0 = v0;
    item.mU1 = u1;
    item.mV1 = v1;
    item.mColor = color;
    item.mOrder = order;
    item.mContextMask = contextMask;
    mItems.push_back(std::move(item));
    return true;
}

bool VisDrawList_cl::AddMask(const VisScreenMask_cl& mask)
{
    if (GetItemCount() >= MAX_ITEMS)
    {
        ++mDropped;
        return false;
    }
    // The item is a copy of the mask's state at this moment; moving or recolouring the mask later
    // shows only after the next gathering.
    VisDrawItem2D item;
    item.mKind = VisDrawItem2D::KIND_MASK;
    item.mTexture = mask.GetTextureFileName();
    item.mX = mask.GetPosX();
    item.mY = mask.GetPosY();
    item.mWidth = mask.GetTargetWidth();
    item.mHeight = mask.GetTargetHeight();
    mask.GetTextureRange(item.mU0, item.mV0, item.mU1, item.mV1);
    item.mColor = mask.GetColor();
    item.mOrder = mask.GetOrder();
    item.mContextMask = mask.GetVisibleBitmask();
    item.mAngle = mask.GetRotation();
    // The rotation centre is a fraction of the target size and becomes a pixel position here. A
    // mask at x 100 with width 200 and centre 0.5 turns about x 200.
    item.mPivotX = item.mX + item.mWidth * mask.GetRotationCenterX();
    item.mPivotY = item.mY + item.mHeight * mask.GetRotationCenterY();
    item.mWrap = mask.IsWrapping();
    item.mTechnique = mask.GetTechnique();
    mItems.push_back(std::move(item));
    return true;
}

void VisDrawList_cl::GatherScreenMasks()
{
    // Masks from an earlier gathering go first, so gathering twice does not double them. remove_if
    // keeps the texts and quads in their order, and the masks are appended behind them, so a mask
    // paints over a text of equal order. Indices and item pointers taken before this call no
    // longer hold.
    mItems.erase(std::remove_if(mItems.begin(), mItems.end(),
                                [](const VisDrawItem2D& item) { return item.mKind == VisDrawItem2D::KIND_MASK; }),
                 mItems.end());
    for (int i = 0; i < VisScreenMask_cl::GetLiveCount(); ++i)
        if (const VisScreenMask_cl* mask = VisScreenMask_cl::GetLive(i); mask && mask->IsVisible())
            (void)AddMask(*mask);
    // Set even when no mask was visible: it tells that the gathering ran, not that there are
    // masks.
    mMasksGathered = true;
}

const VisDrawItem2D* VisDrawList_cl::GetItem(int index) const
{
    // The pointer leads into the vector, so adding, gathering or clearing can invalidate it.
    return index >= 0 && index < GetItemCount() ? &mItems[static_cast<size_t>(index)] : nullptr;
}

void VisDrawList_cl::GetPaintOrder(std::vector<int>& indices) const
{
    // Indices are sorted instead of items, which leaves the list itself as it was added. What the
    // caller's vector held before is overwritten.
    indices.resize(mItems.size());
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int>(i);
    // The sort must be stable to keep ties in added order. Orders 5, 10, 5 give the indices 1, 0,
    // 2, so item 2 is painted last and ends on top.
    std::stable_sort(indices.begin(), indices.end(), [this](int a, int b) {
        return mItems[static_cast<size_t>(a)].mOrder > mItems[static_cast<size_t>(b)].mOrder;
    });
}

const VisDebugLine* VisDrawList_cl::GetLine(int index) const
{
    return index >= 0 && index < GetLineCount() ? &mLines[static_cast<size_t>(index)] : nullptr;
}

bool VisDrawList_cl::WriteText(const char* fileName) const
{
    constexpr const char* WHAT = "the draw list";
    FILE* file = cOutputFile::Open(WHAT, fileName);
    if (!file)
        return false;
    std::vector<int> order;
    GetPaintOrder(order);
    for (int index : order)
    {
        const VisDrawItem2D& item = mItems[static_cast<size_t>(index)];
        if (item.mKind == VisDrawItem2D::KIND_MASK)
        {
            // The space before the technique name is an argument of its own, so a mask without a
            // technique leaves no trailing space.
            std::fprintf(file, "mask %d %x %g %g %g %g %08X %s%s%s\n", item.mOrder, item.mContextMask, item.mX,
                         item.mY, item.mWidth, item.mHeight, item.mColor.GetARGB(),
                         item.mTexture.IsEmpty() ? "-" : item.mTexture.AsChar(), item.mTechnique ? " " : "",
                         item.mTechnique ? item.mTechnique->GetName() : "");
            continue;
        }
        if (item.mKind == VisDrawItem2D::KIND_QUAD)
        {
            std::fprintf(file, "quad %d %x %g %g %g %g %g %g %g %g %08X %s\n", item.mOrder, item.mContextMask,
                         item.mX, item.mY, item.mWidth, item.mHeight, item.mU0, item.mV0, item.mU1, item.mV1,
                         item.mColor.GetARGB(), item.mTexture.IsEmpty() ? "-" : item.mTexture.AsChar());
            continue;
        }
        // One item a line: control characters would break the line.
        std::string text(item.mText.AsChar());
        // Compared as unsigned because char may be signed: the UTF-8 byte 0xC3 would then be -61
        // and turn into a space, while as unsigned it is 195 and stays. Only the copy is changed,
        // not the item.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20)
                c = ' ';
        // The dash stays for a negative slot, the built-in font; slot 3 prints as 3. Sixteen bytes
        // hold any 32-bit number with its sign and end.
        char slot[16] = "-";
        if (item.mFontSlot >= 0)
            std::snprintf(slot, sizeof(slot), "%d", item.mFontSlot);
        std::fprintf(file, "text %d %x %g %g %s %08X %s\n", item.mOrder, item.mContextMask, item.mX, item.mY,
                     slot, item.mColor.GetARGB(), text.c_str());
    }
    // Closing comes last and its result is the answer, so a failure it reports reaches the caller.
    return cOutputFile::Close(file, WHAT, fileName);
}

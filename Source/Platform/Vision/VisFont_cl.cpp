#include "Vision/VisFont_cl.h"

#include "System/cReadableFile.h"
#include "Vision/IVFileInStream.h"
#include "Vision/VJsonFile.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VPrintableText.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr const char* DEFAULT_FONT_FOLDER = "/usr/share/fonts/truetype/dejavu";
constexpr uint64_t MAX_FACE_BYTES = 64u * 1024 * 1024;   // the largest face file read

FT_Library gLibrary = nullptr;
int gLibraryUsers = 0;     // font-system users and open faces
VString gFontFolder(DEFAULT_FONT_FOLDER);
std::vector<VisFont_cl*> gLiveFonts;

bool AcquireLibrary()
{
    if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0)
    {
        gLibrary = nullptr;
        return false;
    }
    ++gLibraryUsers;
    return true;
}

void ReleaseLibrary()
{
    if (gLibraryUsers > 0 && --gLibraryUsers == 0 && gLibrary)
    {
        FT_Done_FreeType(gLibrary);
        gLibrary = nullptr;
    }
}

void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string ToUtf8(const char16_t* text, int length)
{
    std::string out;
    for (int i = 0; i < length; ++i)
    {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        AppendUtf8(out, code);
    }
    return out;
}

int BoundedLength(const char16_t* text, int length)
{
    int count = 0;
    while ((length < 0 || count < length) && text[count] != 0)
        ++count;
    return count;
}

bool ReadDescription(const char* fileName, nlohmann::json& out, std::string& error)
{
    IVFileInStream* stream = VisFile_cl::Get().Open(fileName);
    if (!stream)
    {
        error = "not found";
        return false;
    }
    const int64_t size = stream->GetSize();
    if (size <= 0 || size > VisFont_cl::MAX_DESCRIPTION_BYTES)
    {
        stream->Close();
        error = "empty or larger than 4096 bytes";
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    const int read = stream->Read(text.data(), static_cast<int>(size));
    stream->Close();
    if (read != size)
    {
        error = "could not be read whole";
        return false;
    }
    return VJsonFile::Parse(text.data(), text.size(), out, error);
}
}

namespace
{
// One glyph drawn at one size: its coverage and its box from the pen's point on the baseline.
struct cGlyphPicture
{
    int mLeft = 0;
    int mTop = 0;   // rows above the baseline
    int mWidth = 0;
    int mRows = 0;
    std::vector<uint8_t> mPixels;
};
// Glyphs a face keeps drawn (hinting, and above all stroking, cost more than a frame's text
// should); the store is emptied when full, by count or by bytes. At least one line's worth:
// the sample's faces keep under 2 MiB at the largest scale the menus draw.
constexpr size_t MAX_KEPT_GLYPHS = 1024;
constexpr size_t MAX_KEPT_GLYPH_BYTES = 8u * 1024 * 1024;
static_assert(MAX_KEPT_GLYPHS >= VisDrawList_cl::MAX_TEXT_CHARS);
constexpr int MAX_LINE_WIDTH = VisFont_cl::MAX_LINE_WIDTH;
constexpr int MAX_LINE_HEIGHT = VisFont_cl::MAX_LINE_HEIGHT;
// An outline wider than an eighth of the line closes the letters' insides and runs them
// together: the line shows no more of it.
constexpr float MAX_RING_PER_LINE = 0.125f;

size_t KeptBytes(const cGlyphPicture& glyph) { return sizeof(cGlyphPicture) + sizeof(uint64_t) + glyph.mPixels.size(); }

// A glyph's outline box in the face's units from its pen on the baseline, y up; no box, no ink.
struct cInk
{
    FT_Pos mLeft = 0;
    FT_Pos mBottom = 0;
    FT_Pos mRight = 0;
    FT_Pos mTop = 0;
    bool IsEmpty() const { return mRight <= mLeft || mTop <= mBottom; }
};
// Boxes a face keeps known; emptied when full.
constexpr size_t MAX_KEPT_INKS = 8192;
}

struct VisFont_cl::cFace
{
    std::vector<FT_Byte> mBytes;   // the face file: FreeType reads it in place for the face's life
    FT_Face mFace = nullptr;
    float mLineHeight = 0.0f;
    mutable std::unordered_map<char16_t, float> mAdvances;
    // Drawn glyphs by 26.6 pixel size and code point, and each size's ascender in pixels.
    std::unordered_map<uint64_t, cGlyphPicture> mGlyphs;
    size_t mGlyphBytes = 0;   // of mGlyphs, at most MAX_KEPT_GLYPH_BYTES
    std::unordered_map<FT_F26Dot6, int> mAscenders;
    mutable std::unordered_map<uint32_t, cInk> mInks;

    // Read from the outline unscaled, so it serves every size; a glyph that cannot be read has none.
    const cInk& InkOf(uint32_t code) const
    {
        if (const auto known = mInks.find(code); known != mInks.end())
            return known->second;
        if (mInks.size() >= MAX_KEPT_INKS)
            mInks.clear();
        cInk ink;
        if (FT_Load_Char(mFace, code, FT_LOAD_NO_SCALE) == 0)
        {
            const FT_Glyph_Metrics& metrics = mFace->glyph->metrics;
            ink = {metrics.horiBearingX, metrics.horiBearingY - metrics.height, metrics.horiBearingX + metrics.width,
                   metrics.horiBearingY};
        }
        return mInks.emplace(code, ink).first->second;
    }
};

void VisFont_cl::InitFontSystem()
{
    if (!AcquireLibrary())
        VisError_cl::Get().Warning("FreeType did not start: fonts draw with the built-in font");
}

void VisFont_cl::ShutdownFontSystem() { ReleaseLibrary(); }

void VisFont_cl::SetFontFolder(const char* folder)
{
    gFontFolder = folder && folder[0] ? folder : DEFAULT_FONT_FOLDER;
}

const char* VisFont_cl::GetFontFolder() { return gFontFolder.AsChar(); }

VisFont_cl::VisFont_cl(float size, int slot) : mSize(size), mSlot(slot) { gLiveFonts.push_back(this); }

std::vector<VisFont_cl::cEntry>& VisFont_cl::Queue()
{
    static std::vector<cEntry> queue;
    return queue;
}

void VisFont_cl::ClearTextEntries()
{
    if (mQueuedCount > 0)
        std::erase_if(Queue(), [this](const cEntry& entry) { return entry.mFont == this; });
    mQueuedCount = 0;
}

VisFont_cl::~VisFont_cl()
{
    ClearTextEntries();
    std::erase(gLiveFonts, this);
    if (mFace)
    {
        FT_Done_Face(mFace->mFace);
        mFace.reset();
        ReleaseLibrary();
    }
}

VisFont_cl* VisFont_cl::CreateBuiltIn(float size, int slot)
{
    if (!std::isfinite(size))
        size = MIN_SIZE;
    return new VisFont_cl(std::clamp(size, MIN_SIZE, MAX_SIZE), slot);
}

VisFont_cl* VisFont_cl::LoadFont(const char* descriptionFile, int slot)
{
    VisError_cl& errors = VisError_cl::Get();
    if (!descriptionFile || !descriptionFile[0])
        return nullptr;
    nlohmann::json description;
    std::string error;
    if (!ReadDescription(descriptionFile, description, error))
    {
        // A description that is not there leaves its text to the caller's fall-back.
        if (error != "not found")
            VLoadFailure::FileRefused("Font %s: %s", VPrintableText(descriptionFile).c_str(), error.c_str());
        else if (!VLoadFailure::RefuseUnopened(descriptionFile))
            errors.Warning("Font %s: %s", VPrintableText(descriptionFile).c_str(), error.c_str());
        return nullptr;
    }
    const auto face = description.is_object() ? description.find("face") : description.end();
    const auto size = description.is_object() ? description.find("size") : description.end();
    if (face == description.end() || !face->is_string() || size == description.end() || !size->is_number())
    {
        VLoadFailure::FileRefused("Font %s: needs a \"face\" text and a \"size\" number",
                                  VPrintableText(descriptionFile).c_str());
        return nullptr;
    }
    const std::string faceName = face->get<std::string>();
    // A face name is a file in the font folder, never a path out of it.
    if (faceName.empty() || faceName.size() > 255 || faceName.find('/') != std::string::npos ||
        faceName.find('\\') != std::string::npos || faceName.find("..") != std::string::npos)
    {
        VLoadFailure::FileRefused("Font %s: \"%s\" is no face file name", VPrintableText(descriptionFile).c_str(),
                                  VPrintableText(faceName.c_str()).c_str());
        return nullptr;
    }
    // Held in range as the file's double, before it is narrowed: a size past a float's range
    // reads as the largest size, not as no number.
    const double wantedSize = size->get<double>();
    VisFont_cl* font = CreateBuiltIn(
        std::isfinite(wantedSize) ? static_cast<float>(std::clamp<double>(wantedSize, MIN_SIZE, MAX_SIZE)) : MIN_SIZE,
        slot);
    font->mDescriptionFile = descriptionFile;
    font->mFaceName = faceName.c_str();
    if (const auto outline = description.find("outline"); outline != description.end() && outline->is_number())
    {
        const double width = outline->get<double>();
        font->mOutline = std::isfinite(width) ? static_cast<float>(std::clamp<double>(width, 0.0, MAX_OUTLINE)) : 0.0f;
    }

    const std::string path = std::string(gFontFolder.AsChar()) + "/" + faceName;
    // Read as every outside file is: a pipe or a device in the face's place is refused, never waited on.
    auto loaded = std::make_unique<cFace>();
    cReadableFile file;
    if (!file.Open(path.c_str()) || !file.ReadAll(loaded->mBytes, MAX_FACE_BYTES))
    {
        // The machine may have no such face: the built-in font draws. One there but unusable is refused.
        if (file.IsMissing())
            errors.Warning("Font face %s; the built-in font draws %s", file.GetError().c_str(),
                           VPrintableText(descriptionFile).c_str());
        else
            VLoadFailure::FileRefused("Font face %s, named by %s", file.GetError().c_str(),
                                      VPrintableText(descriptionFile).c_str());
        return font;
    }
    file.Close();
    if (!AcquireLibrary())
    {
        errors.Warning("Font %s: FreeType did not start; the built-in font draws it",
                       VPrintableText(descriptionFile).c_str());
        return font;
    }
    FT_Face opened = nullptr;
    if (FT_New_Memory_Face(gLibrary, loaded->mBytes.data(), static_cast<FT_Long>(loaded->mBytes.size()), 0, &opened) != 0 ||
        FT_Set_Pixel_Sizes(opened, 0, static_cast<FT_UInt>(std::lround(font->mSize))) != 0)
    {
        if (opened)
            FT_Done_Face(opened);
        ReleaseLibrary();
        VLoadFailure::FileRefused("Font face %s, named by %s: not a face FreeType can open",
                                  VPrintableText(path.c_str()).c_str(), VPrintableText(descriptionFile).c_str());
        return font;
    }
    loaded->mFace = opened;
    loaded->mLineHeight = static_cast<float>(opened->size->metrics.height) / 64.0f;
    font->mFace = std::move(loaded);
    return font;
}

VisFont_cl::cLineScale VisFont_cl::LineScaleFor(float lineHeight) const
{
    cLineScale scale;
    scale.mRatio = lineHeight / GetLineHeight();
    // Glyphs and their rings are drawn no larger than the line's picture can show, whatever
    // the description's size and outline and the line's scale: a face whose line is short for
    // its size would otherwise draw letters taller than the cut.
    scale.mEm = std::min(std::max(mSize * scale.mRatio, 1.0f), static_cast<float>(MAX_LINE_HEIGHT));
    scale.mRing = std::max(std::min({mOutline * scale.mRatio, lineHeight * MAX_RING_PER_LINE,
                                     std::max((MAX_LINE_HEIGHT - lineHeight) * 0.5f, 0.0f)}),
                           0.0f);
    const FT_Face face = mFace ? mFace->mFace : nullptr;
    scale.mUnit = face && face->units_per_EM > 0 ? scale.mEm / static_cast<float>(face->units_per_EM) : 0.0f;
    // Pen and bitmap round to pixels, hinting moves an outline by about one, and the face's
    // size may be rounded to whole pixels: a glyph's ink stays this close to its box.
    scale.mSlack = scale.mRing + 3.0f + scale.mEm / 64.0f;
    return scale;
}

size_t VisFont_cl::GetKeptGlyphBytes() const { return mFace ? mFace->mGlyphBytes : 0; }

float VisFont_cl::GetLineHeight() const
{
    return mFace && mFace->mLineHeight > 0.0f ? mFace->mLineHeight : mSize;
}

float VisFont_cl::GetCharAdvance(char16_t c) const
{
    if (!mFace)
        return mSize * 0.5f;
    if (const auto known = mFace->mAdvances.find(c); known != mFace->mAdvances.end())
        return known->second;
    float advance = mSize * 0.5f;
    if (FT_Load_Char(mFace->mFace, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0)
        advance = static_cast<float>(mFace->mFace->glyph->advance.x) / 64.0f;
    // Bounded: a text of every UTF-16 unit measures at most 65536 entries.
    mFace->mAdvances.emplace(c, advance);
    return advance;
}

float VisFont_cl::GetTextWidth(const char16_t* text, int length) const
{
    if (!text)
        return 0.0f;
    float width = 0.0f;
    for (int i = 0; (length < 0 || i < length) && text[i] != 0; ++i)
        width += GetCharAdvance(text[i]);
    return width;
}

bool VisFont_cl::PrintText(float x, float y, const char16_t* text, int length, VColorRef color, float scale, int order,
                           uint32_t contextMask)
{
    if (!text || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scale))
        return false;
    const int count = std::min(BoundedLength(text, length), VisDrawList_cl::MAX_TEXT_CHARS);
    return Enqueue({this, x, y, VString(ToUtf8(text, count).c_str()), color, scale, order, contextMask});
}

bool VisFont_cl::PrintRotatedText(float x, float y, const char16_t* text, int length, VColorRef color, float scale,
                                  float degrees, float pivotX, float pivotY, int order, uint32_t contextMask)
{
    if (!text || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scale) || !std::isfinite(degrees) ||
        !std::isfinite(pivotX) || !std::isfinite(pivotY))
        return false;
    const int count = std::min(BoundedLength(text, length), VisDrawList_cl::MAX_TEXT_CHARS);
    return Enqueue({this, x, y, VString(ToUtf8(text, count).c_str()), color, scale, order, contextMask, degrees,
                    pivotX, pivotY});
}

bool VisFont_cl::Enqueue(cEntry&& entry)
{
    if (!CanShow(entry))
        return true;
    if (mQueuedCount >= MAX_QUEUED_ENTRIES)
        return false;
    Queue().push_back(std::move(entry));
    ++mQueuedCount;
    return true;
}

void VisFont_cl::FlushAllTextEntries(VisDrawList_cl& drawList)
{
    std::vector<cEntry>& queue = Queue();
    for (const cEntry& entry : queue)
        (void)drawList.AddText(entry.mX, entry.mY, entry.mText.AsChar(), entry.mColor, entry.mOrder,
                               entry.mFont->GetLineHeight() * entry.mScale, entry.mContextMask, entry.mFont->mSlot,
                               entry.mAngle, entry.mPivotX, entry.mPivotY);
    queue.clear();
    for (VisFont_cl* font : gLiveFonts)
        font->mQueuedCount = 0;
}

namespace
{
// The next code point of UTF-8 text; malformed bytes read as U+FFFD.
uint32_t NextCodePoint(const char*& text)
{
    const unsigned char lead = static_cast<unsigned char>(*text++);
    if (lead < 0x80)
        return lead;
    const int more = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0)
        return 0xFFFD;
    uint32_t code = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i)
    {
        if ((static_cast<unsigned char>(*text) & 0xC0) != 0x80)
            return 0xFFFD;
        code = (code << 6) | (static_cast<unsigned char>(*text++) & 0x3F);
    }
    return code;
}

// A code point's advance as measuring sees it: UTF-16, a character past U+FFFF two units.
float MeasuredAdvance(const VisFont_cl& font, uint32_t code)
{
    return code > 0xFFFF ? font.GetCharAdvance(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10))) +
                               font.GetCharAdvance(static_cast<char16_t>(0xDC00 + (code & 0x3FF)))
                         : font.GetCharAdvance(static_cast<char16_t>(code));
}
}

namespace
{
bool TakeBitmap(const FT_Bitmap& bitmap, int left, int top, cGlyphPicture& out)
{
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < static_cast<int>(bitmap.width) || !bitmap.buffer)
        return false;
    out.mLeft = left;
    out.mTop = top;
    // Kept no larger than a line's picture.
    out.mWidth = std::min(static_cast<int>(bitmap.width), MAX_LINE_WIDTH);
    out.mRows = std::min(static_cast<int>(bitmap.rows), MAX_LINE_HEIGHT);
    out.mPixels.resize(static_cast<size_t>(out.mWidth) * out.mRows);
    for (int row = 0; row < out.mRows; ++row)
        std::copy_n(bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch, out.mWidth,
                    out.mPixels.begin() + static_cast<ptrdiff_t>(row) * out.mWidth);
    return true;
}

// The glyph at the face's current size, filled, or grown by the stroker's ring. A glyph the
// face lacks or cannot draw stays empty.
void DrawGlyph(FT_Face face, uint32_t code, FT_Stroker stroker, cGlyphPicture& out)
{
    if (!stroker)
    {
        if (FT_Load_Char(face, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) == 0)
            (void)TakeBitmap(face->glyph->bitmap, face->glyph->bitmap_left, face->glyph->bitmap_top, out);
        return;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || FT_Get_Glyph(face->glyph, &glyph) != 0)
        return;
    // The outside border of every contour: the glyph grown by the ring, its inside filled.
    if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0)
    {
        const FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
        (void)TakeBitmap(bitmap->bitmap, bitmap->left, bitmap->top, out);
    }
    FT_Done_Glyph(glyph);
}
}

bool VisFont_cl::RasterizeLine(int slot, const char* utf8, float lineHeight, cLinePicture& out, const cLineClip* shown)
{
    constexpr int MAX_WIDTH = MAX_LINE_WIDTH;
    constexpr int MAX_HEIGHT = MAX_LINE_HEIGHT;
    const VisFont_cl* font = nullptr;
    for (const VisFont_cl* live : gLiveFonts)
        if (live->mSlot == slot && live->mFace)
            font = live;
    if (!font || !utf8 || !std::isfinite(lineHeight) || lineHeight < 1.0f || lineHeight > MAX_HEIGHT)
        return false;
    // The pen's steps are the measured advances, taken at the font's own size before the
    // face is set to the line's.
    const float ratio = lineHeight / font->GetLineHeight();
    std::vector<std::pair<uint32_t, float>> codes;
    float measured = 0.0f;
    for (const char* c = utf8; *c != '\0' && measured * ratio <= MAX_WIDTH;)
    {
        const uint32_t code = NextCodePoint(c);
        const float advance = MeasuredAdvance(*font, code);
        codes.emplace_back(code, advance);
        measured += advance;
    }

    cFace& kept = *font->mFace;
    FT_Face face = kept.mFace;
    const cLineScale scale = font->LineScaleFor(lineHeight);
    const float emPixels = scale.mEm;
    const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0f));
    const float ringPixels = scale.mRing;
    const auto ring = static_cast<FT_Fixed>(std::lround(ringPixels * 64.0f));
    // The face is set to the line's size only when something is not kept yet.
    bool sized = false;
    bool sizeFailed = false;
    auto setSize = [&] {
        if (!sized && !sizeFailed)
        {
            sized = FT_Set_Char_Size(face, 0, charSize, 72, 72) == 0;
            sizeFailed = !sized;
        }
        return sized;
    };
    FT_Stroker stroker = nullptr;
    // Glyphs new to the store are drawn for the line first and kept after it; past the
    // store's bytes in one line, the rest of the line is cut.
    std::deque<std::pair<uint64_t, cGlyphPicture>> fresh;
    size_t freshBytes = 0;
    std::vector<std::pair<int, const cGlyphPicture*>> placed;
    placed.reserve(codes.size());
    float pen = 0.0f;
    int baseline = 0;
    if (const auto known = kept.mAscenders.find(charSize); known != kept.mAscenders.end())
        baseline = known->second;
    else if (setSize())
        baseline = kept.mAscenders[charSize] = static_cast<int>(face->size->metrics.ascender / 64);
    // Only glyphs whose own ink can reach the shown part are drawn.
    const auto reaches = [&](uint32_t code) {
        const cInk& ink = kept.InkOf(code);
        return !ink.IsEmpty() &&
               pen + static_cast<float>(ink.mLeft) * scale.mUnit - scale.mSlack < shown->mRight &&
               shown->mLeft < pen + static_cast<float>(ink.mRight) * scale.mUnit + scale.mSlack &&
               static_cast<float>(baseline) - static_cast<float>(ink.mTop) * scale.mUnit - scale.mSlack < shown->mBottom &&
               shown->mTop < static_cast<float>(baseline) - static_cast<float>(ink.mBottom) * scale.mUnit + scale.mSlack;
    };
    for (const auto& [code, advance] : codes)
    {
        if (sizeFailed)
            break;
        if (shown && !reaches(code))
        {
            pen += advance * ratio;
            continue;
        }
        // Ring, size and code point: at most 14, 16 and 21 bits.
        const uint64_t key = (static_cast<uint64_t>(ring) << 40) | (static_cast<uint64_t>(charSize) << 21) | code;
        const cGlyphPicture* glyph = nullptr;
        if (const auto known = kept.mGlyphs.find(key); known != kept.mGlyphs.end())
            glyph = &known->second;
        for (auto drawn = fresh.begin(); !glyph && drawn != fresh.end(); ++drawn)
            if (drawn->first == key)
                glyph = &drawn->second;
        if (!glyph && freshBytes >= MAX_KEPT_GLYPH_BYTES)
            break;
        if (!glyph && setSize())
        {
            if (ring > 0 && !stroker && FT_Stroker_New(gLibrary, &stroker) == 0)
                FT_Stroker_Set(stroker, ring, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            cGlyphPicture& drawn = fresh.emplace_back(key, cGlyphPicture{}).second;
            DrawGlyph(face, code, ring > 0 ? stroker : nullptr, drawn);
            freshBytes += KeptBytes(drawn);
            glyph = &drawn;
        }
        if (glyph && glyph->mWidth > 0)
            placed.emplace_back(static_cast<int>(std::lround(pen)), glyph);
        pen += advance * ratio;
    }
    if (stroker)
        FT_Stroker_Done(stroker);
    // Measuring goes on at the font's own size.
    if (sized)
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(font->mSize)));
    if (sizeFailed)
        return false;

    int left = 0, top = 0;
    int right = static_cast<int>(std::ceil(pen)) + 1;
    int bottom = static_cast<int>(std::ceil(lineHeight));
    for (const auto& [penX, glyph] : placed)
    {
        left = std::min(left, penX + glyph->mLeft);
        top = std::min(top, baseline - glyph->mTop);
        right = std::max(right, penX + glyph->mLeft + glyph->mWidth);
        bottom = std::max(bottom, baseline - glyph->mTop + glyph->mRows);
    }
    right = std::min(right, left + MAX_WIDTH);
    bottom = std::min(bottom, top + MAX_HEIGHT);
    if (shown)
    {
        // The shown part and a pixel round it for the filter; values far out are clamped first.
        const auto pixel = [](float value) { return static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f)); };
        left = std::max(left, pixel(std::floor(shown->mLeft)) - 1);
        top = std::max(top, pixel(std::floor(shown->mTop)) - 1);
        right = std::min(right, pixel(std::ceil(shown->mRight)) + 1);
        bottom = std::min(bottom, pixel(std::ceil(shown->mBottom)) + 1);
    }
    if (right <= left || bottom <= top || (shown && placed.empty()))
        left = right = top = bottom = 0;
    out.mOriginX = -left;
    out.mOriginY = -top;
    out.mWidth = right - left;
    out.mHeight = bottom - top;
    out.mCoverage.assign(static_cast<size_t>(out.mWidth) * out.mHeight, 0);
    for (const auto& [penX, glyph] : placed)
        for (int row = 0; row < glyph->mRows; ++row)
        {
            const int y = baseline - glyph->mTop + row + out.mOriginY;
            if (y < 0)
                continue;
            if (y >= out.mHeight)
                break;
            for (int column = 0; column < glyph->mWidth; ++column)
            {
                const int x = penX + glyph->mLeft + column + out.mOriginX;
                if (x < 0)
                    continue;
                if (x >= out.mWidth)
                    break;
                uint8_t& pixel = out.mCoverage[static_cast<size_t>(y) * out.mWidth + x];
                pixel = std::max(pixel, glyph->mPixels[static_cast<size_t>(row) * glyph->mWidth + column]);
            }
        }

    // The line's new glyphs join the store, emptied first when they would not fit.
    if (kept.mGlyphs.size() + fresh.size() > MAX_KEPT_GLYPHS || kept.mGlyphBytes + freshBytes > MAX_KEPT_GLYPH_BYTES)
    {
        kept.mGlyphs.clear();
        kept.mGlyphBytes = 0;
        kept.mAscenders.clear();
    }
    for (auto& [key, glyph] : fresh)
    {
        const size_t bytes = KeptBytes(glyph);
        if (kept.mGlyphs.size() >= MAX_KEPT_GLYPHS || kept.mGlyphBytes + bytes > MAX_KEPT_GLYPH_BYTES)
            break;
        if (kept.mGlyphs.try_emplace(key, std::move(glyph)).second)
            kept.mGlyphBytes += bytes;
    }
    return true;
}

VisFont_cl::cLineClip VisFont_cl::LineReach(const char* utf8, float lineHeight, bool measured) const
{
    constexpr float UNBOUNDED = INFINITY;
    const FT_Face face = mFace ? mFace->mFace : nullptr;
    if (!face || lineHeight < 1.0f || lineHeight > MAX_LINE_HEIGHT)
    {
        // Drawn in the built-in font: a cell of the line's height a byte, a row a line break.
        cLineClip reach{-1.0f, -1.0f, UNBOUNDED, UNBOUNDED};
        if (!measured)
            return reach;
        int rows = 1, columns = 0, column = 0;
        for (const char* c = utf8; *c != '\0'; ++c)
            if (*c == '\n')
            {
                ++rows;
                column = 0;
            }
            else
                columns = std::max(columns, ++column);
        reach.mRight = static_cast<float>(columns) * lineHeight + 1.0f;
        reach.mBottom = static_cast<float>(rows) * lineHeight + 1.0f;
        return reach;
    }
    // A face without a measure of its own is taken as reaching as far as any line's picture.
    if (face->units_per_EM == 0)
        return {-2.0f * MAX_LINE_WIDTH, -2.0f * MAX_LINE_HEIGHT, 2.0f * MAX_LINE_WIDTH, 2.0f * MAX_LINE_HEIGHT};
    // As RasterizeLine places the glyphs, the baseline at the ascender as hinting rounds it.
    const cLineScale scale = LineScaleFor(lineHeight);
    const float baseline = static_cast<float>(face->ascender) * scale.mUnit;
    const float slack = scale.mSlack + 2.0f;
    if (!measured)
        return {std::min(static_cast<float>(face->bbox.xMin) * scale.mUnit, 0.0f) - slack,
                baseline - static_cast<float>(face->bbox.yMax) * scale.mUnit - slack, UNBOUNDED,
                baseline - static_cast<float>(face->bbox.yMin) * scale.mUnit + slack};
    // Every inked glyph's box around its pen, where the measure stops as RasterizeLine's does.
    cLineClip reach{UNBOUNDED, UNBOUNDED, -UNBOUNDED, -UNBOUNDED};
    float pen = 0.0f;
    for (const char* c = utf8; *c != '\0' && pen <= MAX_LINE_WIDTH;)
    {
        const uint32_t code = NextCodePoint(c);
        if (const cInk& ink = mFace->InkOf(code); !ink.IsEmpty())
            reach = {std::min(reach.mLeft, pen + static_cast<float>(ink.mLeft) * scale.mUnit - slack),
                     std::min(reach.mTop, baseline - static_cast<float>(ink.mTop) * scale.mUnit - slack),
                     std::max(reach.mRight, pen + static_cast<float>(ink.mRight) * scale.mUnit + slack),
                     std::max(reach.mBottom, baseline - static_cast<float>(ink.mBottom) * scale.mUnit + slack)};
        pen += MeasuredAdvance(*this, code) * scale.mRatio;
    }
    return reach;
}

bool VisFont_cl::CanShow(const cEntry& entry) const
{
    const float lineHeight = GetLineHeight() * entry.mScale;
    // The draw list takes no line without height.
    if (!std::isfinite(lineHeight) || lineHeight <= 0.0f)
        return false;
    const VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    // The game lays its screen out in the video mode's pixels: the main view is taken as at
    // least that large, so a line of that screen is never judged by a smaller picture.
    const VisionApp_cl* app = Vision::GetVisionApp();
    const bool video = app && app->IsEngineInitialized();
    const char* text = entry.mText.AsChar();
    cLineClip reach = LineReach(text, lineHeight, false);
    bool measured = false;
    const float radians = -entry.mAngle * 0.017453292f;
    const float cosA = std::cos(radians);
    const float sinA = std::sin(radians);
    for (int i = 0; i < VisRenderContext_cl::GetContextCount(); ++i)
    {
        const VisRenderContext_cl* context = VisRenderContext_cl::GetContext(i);
        if (!context || (context->GetRenderFilterMask() & entry.mContextMask) == 0)
            continue;
        // The viewport as the line sees it in its own unturned pixels, from its top-left.
        float width = static_cast<float>(context->GetViewportWidth());
        float height = static_cast<float>(context->GetViewportHeight());
        if (context == main && video)
        {
            width = std::max(width, static_cast<float>(app->mVideoConfig.mWidth));
            height = std::max(height, static_cast<float>(app->mVideoConfig.mHeight));
        }
        cLineClip view{-entry.mX, -entry.mY, width - entry.mX, height - entry.mY};
        if (entry.mAngle != 0.0f)
        {
            view = {INFINITY, INFINITY, -INFINITY, -INFINITY};
            for (const float x : {0.0f, width})
                for (const float y : {0.0f, height})
                {
                    const float dx = x - entry.mPivotX;
                    const float dy = y - entry.mPivotY;
                    const float ux = entry.mPivotX + dx * cosA - dy * sinA - entry.mX;
                    const float uy = entry.mPivotY + dx * sinA + dy * cosA - entry.mY;
                    view = {std::min(view.mLeft, ux - 1.0f), std::min(view.mTop, uy - 1.0f),
                            std::max(view.mRight, ux + 1.0f), std::max(view.mBottom, uy + 1.0f)};
                }
        }
        const auto meets = [&view](const cLineClip& box) {
            return box.mLeft < view.mRight && view.mLeft < box.mRight && box.mTop < view.mBottom &&
                   view.mTop < box.mBottom;
        };
        if (!meets(reach))
            continue;
        if (!measured)
        {
            reach = LineReach(text, lineHeight, true);
            measured = true;
        }
        if (meets(reach))
            return true;
    }
    return false;
}

#include "Vision/VisFont_cl.h"

#include "System/cReadableFile.h"
#include "Vision/IVFileInStream.h"
#include "Vision/VJsonFile.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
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

struct VisFont_cl::cFace
{
    std::vector<FT_Byte> mBytes;   // the face file: FreeType reads it in place for the face's life
    FT_Face mFace = nullptr;
    float mLineHeight = 0.0f;
    mutable std::unordered_map<char16_t, float> mAdvances;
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
        errors.Warning("Font %s: %s", descriptionFile, error.c_str());
        return nullptr;
    }
    const auto face = description.is_object() ? description.find("face") : description.end();
    const auto size = description.is_object() ? description.find("size") : description.end();
    if (face == description.end() || !face->is_string() || size == description.end() || !size->is_number())
    {
        errors.Warning("Font %s: needs a \"face\" text and a \"size\" number", descriptionFile);
        return nullptr;
    }
    const std::string faceName = face->get<std::string>();
    // A face name is a file in the font folder, never a path out of it.
    if (faceName.empty() || faceName.size() > 255 || faceName.find('/') != std::string::npos ||
        faceName.find('\\') != std::string::npos || faceName.find("..") != std::string::npos)
    {
        errors.Warning("Font %s: \"%s\" is no face file name", descriptionFile, faceName.c_str());
        return nullptr;
    }
    VisFont_cl* font = CreateBuiltIn(size->get<float>(), slot);
    font->mDescriptionFile = descriptionFile;
    font->mFaceName = faceName.c_str();
    if (const auto outline = description.find("outline"); outline != description.end() && outline->is_number())
    {
        const float width = outline->get<float>();
        font->mOutline = std::isfinite(width) ? std::clamp(width, 0.0f, 64.0f) : 0.0f;
    }

    const std::string path = std::string(gFontFolder.AsChar()) + "/" + faceName;
    // Read as every outside file is: a pipe or a device in the face's place is refused, never waited on.
    auto loaded = std::make_unique<cFace>();
    cReadableFile file;
    if (!file.Open(path.c_str()) || !file.ReadAll(loaded->mBytes, MAX_FACE_BYTES))
    {
        errors.Warning("Font face %s; the built-in font draws %s", file.GetError().c_str(), descriptionFile);
        return font;
    }
    file.Close();
    if (!AcquireLibrary())
    {
        errors.Warning("Font %s: FreeType did not start; the built-in font draws it", descriptionFile);
        return font;
    }
    FT_Face opened = nullptr;
    if (FT_New_Memory_Face(gLibrary, loaded->mBytes.data(), static_cast<FT_Long>(loaded->mBytes.size()), 0, &opened) != 0 ||
        FT_Set_Pixel_Sizes(opened, 0, static_cast<FT_UInt>(std::lround(font->mSize))) != 0)
    {
        if (opened)
            FT_Done_Face(opened);
        ReleaseLibrary();
        errors.Warning("Font face %s cannot be opened; the built-in font draws %s", path.c_str(), descriptionFile);
        return font;
    }
    loaded->mFace = opened;
    loaded->mLineHeight = static_cast<float>(opened->size->metrics.height) / 64.0f;
    font->mFace = std::move(loaded);
    return font;
}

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
    if (!text || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scale) ||
        mQueuedCount >= MAX_QUEUED_ENTRIES)
        return false;
    const int count = std::min(BoundedLength(text, length), VisDrawList_cl::MAX_TEXT_CHARS);
    Queue().push_back({this, x, y, VString(ToUtf8(text, count).c_str()), color, scale, order, contextMask});
    ++mQueuedCount;
    return true;
}

bool VisFont_cl::PrintRotatedText(float x, float y, const char16_t* text, int length, VColorRef color, float scale,
                                  float degrees, float pivotX, float pivotY, int order, uint32_t contextMask)
{
    if (!std::isfinite(degrees) || !std::isfinite(pivotX) || !std::isfinite(pivotY) ||
        !PrintText(x, y, text, length, color, scale, order, contextMask))
        return false;
    cEntry& entry = Queue().back();
    entry.mAngle = degrees;
    entry.mPivotX = pivotX;
    entry.mPivotY = pivotY;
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
}

bool VisFont_cl::RasterizeLine(int slot, const char* utf8, float lineHeight, std::vector<uint8_t>& coverage,
                               int& width, int& height)
{
    constexpr int MAX_WIDTH = 4096;
    constexpr int MAX_HEIGHT = 512;
    const VisFont_cl* font = nullptr;
    for (const VisFont_cl* live : gLiveFonts)
        if (live->mSlot == slot && live->mFace)
            font = live;
    if (!font || !utf8 || !std::isfinite(lineHeight) || lineHeight < 1.0f)
        return false;
    FT_Face face = font->mFace->mFace;
    const float pixelSize = lineHeight * font->mSize / font->GetLineHeight();
    height = static_cast<int>(std::ceil(lineHeight));
    if (height > MAX_HEIGHT || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1L, std::lround(pixelSize)))) != 0)
        return false;
    const int ascender = static_cast<int>(face->size->metrics.ascender / 64);
    std::vector<uint8_t> pixels;
    width = 0;
    int pen = 0;
    // Two passes: the width first, then the glyphs.
    for (int pass = 0; pass < 2; ++pass)
    {
        pen = 0;
        for (const char* c = utf8; *c != '\0';)
        {
            if (FT_Load_Char(face, NextCodePoint(c), FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot glyph = face->glyph;
            if (pass == 1)
                for (unsigned row = 0; row < glyph->bitmap.rows; ++row)
                    for (unsigned column = 0; column < glyph->bitmap.width; ++column)
                    {
                        const int x = pen + glyph->bitmap_left + static_cast<int>(column);
                        const int y = ascender - glyph->bitmap_top + static_cast<int>(row);
                        if (x >= 0 && x < width && y >= 0 && y < height)
                        {
                            uint8_t& out = pixels[static_cast<size_t>(y) * width + x];
                            out = std::max(out, glyph->bitmap.buffer[row * glyph->bitmap.pitch + column]);
                        }
                    }
            pen += static_cast<int>(glyph->advance.x / 64);
            if (pen > MAX_WIDTH)
                break;
        }
        if (pass == 0)
        {
            width = std::clamp(pen + 2, 1, MAX_WIDTH);
            pixels.assign(static_cast<size_t>(width) * height, 0);
        }
    }
    // Measuring goes on at the font's own size.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(font->mSize)));
    coverage = std::move(pixels);
    return true;
}

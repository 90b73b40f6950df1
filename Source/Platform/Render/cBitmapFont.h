#pragma once
#include <cstdint>
#include <vector>

// The renderer's built-in font: 5 x 7 capitals, digits and common signs in 8-pixel cells,
// so text shows without any font file. Lower case is drawn as capitals; characters the
// font lacks draw as a hollow box.
class cBitmapFont
{
public:
    static constexpr int CELL_PIXELS = 8;
    static constexpr int FIRST_CHAR = 32;
    static constexpr int CHAR_COUNT = 96;
    static constexpr int ATLAS_COLUMNS = 16;

    // One byte of coverage per pixel (0 or 255), rows top first.
    static void BuildAtlas(std::vector<uint8_t>& pixels, int& width, int& height);
    // Where the character's cell sits in the atlas, 0..1 each way.
    static void GetGlyphRange(char c, float& u0, float& v0, float& u1, float& v1);
    // Whether the pixel (0..4, 0..6) of the character's glyph is set.
    static bool IsPixelSet(char c, int x, int y);
};

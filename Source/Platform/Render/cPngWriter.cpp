/*
 * Encodes an RGBA picture as an 8-bit PNG with libpng and moves it into place in one step.
 * WriteRgba checks the name, size and pixel count, then creates a temporary file in the target's
 * own directory, which keeps the final rename within one directory. WritePng encodes into that
 * file, which is flushed, synced and closed before the rename; a failure on the way removes it.
 */
#include "Render/cPngWriter.h"

#include "System/cOutputFile.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// libpng reports failure by a long jump; everything it touches is plain data, so no
// destructor is skipped between the jump and its target.
bool WritePng(FILE* file, int width, int height, const uint8_t* rgba)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // png and info are set before this point and not changed after it, so the branch reached by a
    // jump still sees both and can free them.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba + rowBytes * static_cast<size_t>(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}

bool cPngWriter::WriteRgba(const char* fileName, int width, int height, const std::vector<uint8_t>& rgba,
                           const char*& reason)
{
    if (!fileName || fileName[0] == '\0')
    {
        reason = "no file name";
        return false;
    }
    if (width < 1 || height < 1 || width > MAX_SIDE_PIXELS || height > MAX_SIDE_PIXELS)
    {
        reason = "the picture's size is outside 1..8192";
        return false;
    }
    // The sides have passed the range check, so the product is at most 8192 * 8192 * 4 = 268435456
    // bytes.
    if (rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        reason = "fewer pixels than the size needs";
        return false;
    }
    // The rename would replace a pipe or a device with the picture; only a file is replaced.
    if (!cOutputFile::MayReplace(fileName, reason))
        return false;
    // A fresh temporary name beside the target: never an existing file or a link.
    std::string temporary = std::string(fileName) + ".XXXXXX";
    // mkstemp writes the unique suffix over the X's in place and opens the file to its owner
    // alone, hence the wider mode set next.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
    {
        reason = strerror(errno);
        return false;
    }
    (void)fchmod(descriptor, 0644);
    // From here the stream owns the descriptor; only a failed fdopen leaves it to be closed by
    // hand.
    FILE* file = fdopen(descriptor, "wb");
    if (!file)
    {
        reason = strerror(errno);
        close(descriptor);
        unlink(temporary.c_str());
        return false;
    }
    bool written = WritePng(file, width, height, rgba.data());
    // The calls stand left of && so that they still run after a failed encode.
    written = fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    const int savedErrno = errno;
    written = fclose(file) == 0 && written;
    if (!written)
    {
        reason = savedErrno ? strerror(savedErrno) : "the picture could not be encoded";
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), fileName) != 0)
    {
        reason = strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

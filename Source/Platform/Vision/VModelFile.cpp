/*
 * Turns the bytes of a glTF binary file into a VModelFile, and poses that model afterwards. Read
 * goes in stages: ReadContainer checks the chunks, CheckDepth bounds the JSON's nesting,
 * cDocumentCheck goes through the JSON text, tinygltf parses it, and cModelFileReader builds the
 * model's own lists. Later stages lean on what earlier ones proved, and a fault ends the read with
 * a reason and no model. To pose a model, take GetBindPoses, lay an animation over them with
 * SampleAnimation, then turn them into matrices with ComputePlacements.
 */
#include "Vision/VModelFile.h"

#include "Render/cPngReader.h"
#include "Vision/VJsonFile.h"

// The one place tinygltf's code is compiled. Pictures go through our own PNG reader, so the
// library's image decoders and writers stay out; no file beside the model is ever opened.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>
#include <tuple>
#include <unordered_set>

namespace
{
// Compared with four bytes read lowest first, so the file must begin 67 6C 54 46.
constexpr uint32_t GLB_MAGIC = 0x46546C67;        // "glTF"
constexpr uint32_t GLB_JSON_CHUNK = 0x4E4F534A;
constexpr uint32_t GLB_BIN_CHUNK = 0x004E4942;
constexpr float METRES_TO_CENTIMETRES = 100.0f;
// Accessors may share their bytes, so reads are bounded by a multiple of the file's size:
// a shared key-time list is read once a channel.
constexpr uint64_t READ_BUDGET_PER_FILE_BYTE = 8;
// Deflate packs at most about a thousand to one; decoded pictures are bounded in total too.
constexpr uint64_t PICTURE_BYTES_PER_FILE_BYTE = 1032;
// The smaller of this and the multiple above holds: a file of 100,000 bytes may decode to
// 103,200,000 bytes of pixels, and from 260,112 bytes on this cap is the limit.
constexpr uint64_t MAX_PICTURE_BYTES = 256ull * 1024 * 1024;
// Also the bound on every number ReadFloats returns, matrices, weights and key times among them.
// In game units it is 1,000,000 centimetres.
constexpr double MAX_COORDINATE_METRES = 1.0e4;

// Put together byte by byte, so the address needs no alignment and the machine's own byte order
// does not matter. The caller makes sure that four bytes are there.
uint32_t ReadU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

// Returns false every time, so a check can set its reason and leave in one statement.
bool Fail(std::string& reason, std::string text)
{
    reason = std::move(text);
    return false;
}

// The container's own frame: header, JSON chunk, optional binary chunk, all inside the file.
bool ReadContainer(const uint8_t* bytes, size_t size, const char*& json, size_t& jsonBytes, uint64_t& binBytes,
                   std::string& reason)
{
    // Twenty bytes are the 12-byte file header and the 8-byte header of the first chunk; past this
    // test the fixed reads up to offset 19 are inside the file.
    if (size < 20)
        return Fail(reason, "is truncated: shorter than a glTF binary header");
    if (ReadU32(bytes) != GLB_MAGIC)
        return Fail(reason, "is not a glTF binary file (no \"glTF\" at its start)");
    if (ReadU32(bytes + 4) != 2)
        return Fail(reason, "is not glTF version 2");
    // The chunks are held to this length, not to the file's size; as it is no larger than the
    // size, they stay inside the bytes too. It is 64 bits wide so that 20 + jsonLength cannot
    // wrap.
    const uint64_t length = ReadU32(bytes + 8);
    if (length > size)
        return Fail(reason, "is truncated: its header gives " + std::to_string(length) + " bytes, the file has " +
                                std::to_string(size));
    const uint64_t jsonLength = ReadU32(bytes + 12);
    if (ReadU32(bytes + 16) != GLB_JSON_CHUNK || jsonLength == 0 || 20 + jsonLength > length)
        return Fail(reason, "is damaged: its JSON chunk is missing or runs past the file");
    json = reinterpret_cast<const char*>(bytes + 20);
    jsonBytes = static_cast<size_t>(jsonLength);
    binBytes = 0;
    // Chunks start on a multiple of four: 21 bytes of JSON are padded to 24, so the binary chunk
    // is looked for at 44. With fewer than 8 bytes left there is no binary chunk, binBytes stays
    // 0, and Finish then refuses a buffer that claims any length.
    const uint64_t binAt = 20 + ((jsonLength + 3) & ~uint64_t(3));
    if (binAt + 8 <= length)
    {
        const uint64_t binLength = ReadU32(bytes + binAt);
        if (ReadU32(bytes + binAt + 4) != GLB_BIN_CHUNK || binAt + 8 + binLength > length)
            return Fail(reason, "is damaged: its binary chunk runs past the file");
        binBytes = binLength;
    }
    return true;
}

// What tinygltf takes on trust, checked in one pass over the JSON text before it reads it,
// with no document built: every whole number in range, data only in the file's own binary
// chunk, every buffer view inside its buffer, every picture in a buffer view, the counts
// capped, and what the library would build from the text weighed. Where a key comes twice
// the last one counts, as the reader takes it. The text's nesting is checked before this.
class cDocumentCheck : public nlohmann::json_sax<nlohmann::json>
{
public:
    // By the figures in the refusal text, 1,000 bytes of JSON may build 128,000 bytes of document,
    // and no text may build more than 64 MiB.
    cDocumentCheck(uint64_t binBytes, uint64_t jsonBytes)
        : mBinBytes(binBytes)
        , mDocumentBudget(std::min(jsonBytes * VModelFile::DOCUMENT_BYTES_PER_JSON_BYTE,
                                   static_cast<uint64_t>(VModelFile::MAX_DOCUMENT_BYTES)))
    {
    }

    // After a whole pass: what the lists say of one another.
    bool Finish(std::string& reason) const
    {
        // A pass that was stopped leaves the lists half filled, so its fault must be reported
        // before they are compared.
        if (!mFault.empty())
            return Fail(reason, mFault);
        // The lists are compared only now because the text may give buffer views before the
        // buffers they name. A length that never came is still -1 and is refused here.
        for (const int64_t length : mBufferBytes)
            if (length < 0 || static_cast<uint64_t>(length) > mBinBytes)
                return Fail(reason, "lies: its buffer is longer than its binary chunk");
        // Offset and length each fit 32 bits, so their 64-bit sum cannot overflow. In a buffer of
        // 100 bytes a view at 60 with length 40 passes, and one with length 41 does not.
        for (const cView& view : mViews)
            if (view.mBuffer < 0 || view.mBuffer >= static_cast<int64_t>(mBufferBytes.size()) || view.mOffset < 0 ||
                view.mLength < 0 || view.mOffset + view.mLength > mBufferBytes[static_cast<size_t>(view.mBuffer)])
                return Fail(reason, "lies: a buffer view reaches past its buffer");
        for (const int64_t view : mImageViews)
            if (view < 0 || view >= static_cast<int64_t>(mViews.size()))
                return Fail(reason, "lies: a picture names a missing buffer view");
        return true;
    }

    bool null() override { return Value(eValue::Other, -1); }
    bool boolean(bool) override { return Value(eValue::Other, -1); }
    // The parser sends negative whole numbers here and the others to number_unsigned. The lower
    // bound is -2147483647, so -2147483648 is refused as well.
    bool number_integer(number_integer_t value) override
    {
        if (value > INT32_MAX || value < -INT32_MAX)
            return Refuse("lies: it holds a whole number out of range");
        return Value(eValue::Whole, value);
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (value > static_cast<number_unsigned_t>(INT32_MAX))
            return Refuse("lies: it holds a whole number out of range");
        return Value(eValue::Whole, static_cast<int64_t>(value));
    }
    // A number written with a fraction, such as 4.0 for a byteLength, is not Whole, so a field
    // that needs a whole number takes it as missing.
    bool number_float(number_float_t, const string_t&) override { return Value(eValue::Other, -1); }
    bool string(string_t&) override { return Value(eValue::Other, -1); }
    bool binary(binary_t&) override { return Value(eValue::Other, -1); }
    // Value must come first: it weighs the object and sets mOpening, which the new frame copies to
    // know whether it is an item of a followed list.
    bool start_object(std::size_t) override
    {
        if (!Value(eValue::Object, -1))
            return false;
        mFrames.push_back({true, mOpening, eInner::None, 0, {}});
        return true;
    }
    // The root is frame 1, a list in it frame 2 and an item of that list frame 3. Deeper keys are
    // not copied, as Value never asks for them.
    bool key(string_t& key) override
    {
        // Only the keys down to a list item's own fields are looked at.
        if (mFrames.size() <= 3)
            mFrames.back().mKey = key;
        return true;
    }
    bool end_object() override
    {
        mFrames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (!Value(eValue::Array, -1))
            return false;
        mFrames.push_back({false, mOpening, mOpeningInner, 0, {}});
        return true;
    }
    bool end_array() override
    {
        mFrames.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        // A fault already found keeps its own words.
        if (mFault.empty())
            mFault = "is damaged: its JSON does not parse";
        return false;
    }

private:
    // None marks a top-level key that is not followed; Other marks a list whose items are weighed
    // but not otherwise checked.
    enum class eList : uint8_t
    {
        None, Nodes, Textures, Images, Buffers, BufferViews, Skins, Accessors, Meshes, Materials, Animations, Other
    };
    // A list inside an item of a top-level list.
    enum class eInner : uint8_t { None, Joints, Primitives, Channels, Samplers };
    enum class eValue : uint8_t { Whole, Object, Array, Other };
    struct cFrame
    {
        bool mObject;
        eList mList;     // the top-level list this frame is, or is an item of
        eInner mInner;   // the inner list this frame is
        size_t mCount;   // items so far, for a list
        std::string mKey;
    };
    // A view without byteOffset starts at 0, as glTF has it. The -1 values stand for fields not
    // seen yet, and Finish refuses a view that still has one.
    struct cView
    {
        int64_t mBuffer = -1;
        int64_t mOffset = 0;
        int64_t mLength = -1;
    };

    bool Refuse(const char* text)
    {
        mFault = text;
        return false;
    }

    // The top-level lists, with what one item costs the library once read.
    struct cListKind
    {
        const char* mName;
        eList mList;
        size_t mItemBytes;
    };
    // An unknown key gives the NONE entry, never a null. The costs are sizeof the library's own
    // structures, so they follow its layout when it changes.
    static const cListKind& ListNamed(const std::string& key)
    {
        static const cListKind LISTS[] = {
            {"nodes", eList::Nodes, sizeof(tinygltf::Node)},
            {"textures", eList::Textures, sizeof(tinygltf::Texture)},
            {"images", eList::Images, sizeof(tinygltf::Image)},
            {"buffers", eList::Buffers, sizeof(tinygltf::Buffer)},
            {"bufferViews", eList::BufferViews, sizeof(tinygltf::BufferView)},
            {"skins", eList::Skins, sizeof(tinygltf::Skin)},
            {"accessors", eList::Accessors, sizeof(tinygltf::Accessor)},
            {"meshes", eList::Meshes, sizeof(tinygltf::Mesh)},
            {"materials", eList::Materials, sizeof(tinygltf::Material)},
            {"animations", eList::Animations, sizeof(tinygltf::Animation)},
            {"samplers", eList::Other, sizeof(tinygltf::Sampler)},
            {"cameras", eList::Other, sizeof(tinygltf::Camera)},
            {"scenes", eList::Other, sizeof(tinygltf::Scene)}};
        static const cListKind NONE = {"", eList::None, 0};
        for (const cListKind& kind : LISTS)
            if (key == kind.mName)
                return kind;
        return NONE;
    }

    static size_t InnerItemBytes(eInner inner)
    {
        // Joints are not listed, as they become plain ints: they cost nothing here beyond the
        // weight Value gives each JSON value.
        switch (inner)
        {
        case eInner::Primitives: return sizeof(tinygltf::Primitive);
        case eInner::Channels: return sizeof(tinygltf::AnimationChannel);
        case eInner::Samplers: return sizeof(tinygltf::AnimationSampler);
        default: return 0;
        }
    }

    // Every JSON value is weighed as the library's own value (a node's extras are kept whole),
    // every list item as the structure it becomes.
    bool Weigh(size_t bytes)
    {
        mDocumentBytes += bytes;
        if (mDocumentBytes > mDocumentBudget)
            return Refuse("builds more from its JSON than its size allows (128 bytes a JSON byte, 64 MiB in all)");
        return true;
    }

    // Every value, a list's or object's start among them, where it stands.
    bool Value(eValue kind, int64_t whole)
    {
        // Both marks belong only to the container this value may open. Left standing, they would
        // make a nested object or list pass for an item of the list before it.
        mOpening = eList::None;
        mOpeningInner = eInner::None;
        if (!Weigh(sizeof(tinygltf::Value)))
            return false;
        // The depth tells what a value is. In {"nodes":[{"mesh":0}]} the root comes at depth 0,
        // the list at 1, the item at 2 and the number 0 at 3; an entry of a skin's joints comes at
        // 4.
        const size_t depth = mFrames.size();
        if (depth == 0)
            return kind == eValue::Object || Refuse("is damaged: its JSON is not an object");
        cFrame& frame = mFrames.back();
        if (depth == 1)
            return TopLevelValue(frame.mKey, kind);
        if (depth == 2 && !frame.mObject && frame.mList != eList::None)
            return ListItem(frame.mList, ++frame.mCount, kind);
        if (depth == 3 && frame.mObject && frame.mList != eList::None)
            return ItemField(frame.mList, frame.mKey, kind, whole);
        // The count goes up only inside a joints list, since && stops before it elsewhere. The
        // 257th joint ends the pass, before the library has built anything.
        if (depth == 4 && frame.mInner == eInner::Joints &&
            ++frame.mCount > static_cast<size_t>(VModelFile::MAX_SKIN_JOINTS))
            return Refuse("has a skin of more than 256 joints");
        if (depth == 4 && !frame.mObject)
            return Weigh(InnerItemBytes(frame.mInner));
        return true;
    }

    bool TopLevelValue(const std::string& key, eValue kind)
    {
        const eList list = ListNamed(key).mList;
        if (list == eList::None)
            return true;
        // A followed key must hold a list. A single object under "buffers" is refused in the words
        // used for extra buffers.
        if (kind != eValue::Array)
            return Refuse(list == eList::Buffers ? "has more than its one binary buffer"
                                                 : "is damaged: one of its lists is not a list");
        // Entries left from an earlier list under the same key would shift the indices that Finish
        // looks up.
        if (list == eList::Buffers)
            mBufferBytes.clear();
        else if (list == eList::BufferViews)
            mViews.clear();
        else if (list == eList::Images)
            mImageViews.clear();
        mOpening = list;
        return true;
    }

    bool ListItem(eList list, size_t count, eValue kind)
    {
        // The root's key stays the name of the open list until that list ends, so the bottom frame
        // still tells which item cost applies.
        if (!Weigh(ListNamed(mFrames.front().mKey).mItemBytes))
            return false;
        switch (list)
        {
        case eList::Nodes:
            if (count > static_cast<size_t>(VModelFile::MAX_NODES))
                return Refuse("has more than 4096 nodes");
            break;
        case eList::Textures:
        case eList::Images:
            if (count > static_cast<size_t>(VModelFile::MAX_TEXTURES))
                return Refuse("has more than 64 textures");
            break;
        case eList::Buffers:
            if (count > 1)
                return Refuse("has more than its one binary buffer");
            break;
        default: break;
        }
        // Buffers, views and pictures are recorded one entry an item. An item that is no object
        // would leave no entry and put every later index off by one, so it is refused; in other
        // lists it is only weighed.
        if (kind != eValue::Object)
        {
            if (list == eList::Buffers)
                return Refuse("keeps its data outside the file");
            if (list == eList::BufferViews)
                return Refuse("lies: a buffer view reaches past its buffer");
            if (list == eList::Images)
                return Refuse("keeps a picture outside the file");
            return true;
        }
        // The entry is added before its fields arrive, so ItemField can fill in the last one.
        // Fields that never come keep the values set here.
        if (list == eList::Buffers)
            mBufferBytes.push_back(-1);
        else if (list == eList::BufferViews)
            mViews.emplace_back();
        else if (list == eList::Images)
            mImageViews.push_back(-1);
        mOpening = list;
        return true;
    }

    // A field of an item of a top-level list. A field given as anything but a whole number
    // reads as missing, which the checks after the pass refuse.
    bool ItemField(eList list, const std::string& key, eValue kind, int64_t whole)
    {
        const int64_t number = kind == eValue::Whole ? whole : -1;
        if (list == eList::Buffers)
        {
            if (key == "uri")
                return Refuse("keeps its data outside the file");
            if (key == "byteLength")
                mBufferBytes.back() = number;
        }
        else if (list == eList::BufferViews)
        {
            cView& view = mViews.back();
            if (key == "buffer")
                view.mBuffer = number;
            else if (key == "byteOffset")
                view.mOffset = number;
            else if (key == "byteLength")
                view.mLength = number;
        }
        else if (list == eList::Images)
        {
            if (key == "uri")
                return Refuse("keeps a picture outside the file");
            if (key == "bufferView")
                mImageViews.back() = number;
        }
        else if (kind == eValue::Array)
        {
            // start_array reads this mark as soon as Value returns. The samplers here belong to
            // one animation; the top-level list of the same name goes through ListNamed.
            if (list == eList::Skins && key == "joints")
                mOpeningInner = eInner::Joints;
            else if (list == eList::Meshes && key == "primitives")
                mOpeningInner = eInner::Primitives;
            else if (list == eList::Animations && key == "channels")
                mOpeningInner = eInner::Channels;
            else if (list == eList::Animations && key == "samplers")
                mOpeningInner = eInner::Samplers;
        }
        return true;
    }

    uint64_t mBinBytes;
    std::vector<cFrame> mFrames;
    eList mOpening = eList::None;   // what the container about to open is
    eInner mOpeningInner = eInner::None;
    uint64_t mDocumentBudget;
    uint64_t mDocumentBytes = 0;
    std::vector<int64_t> mBufferBytes;
    std::vector<cView> mViews;
    std::vector<int64_t> mImageViews;
    std::string mFault;
};

// Pictures are decoded after loading, by our reader: the library only parses.
bool KeepPictureBytes(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                      void*)
{
    // Saying yes without touching the image lets the library finish its parse; ReadPictures later
    // finds the bytes through the image's buffer view.
    return true;
}
bool NoFileExists(const std::string&, void*) { return false; }
std::string NoExpandedPath(const std::string&, void*) { return ""; }
bool NoFileRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*)
{
    if (err)
        *err += "files beside the model are not read";
    return false;
}
bool NoFileWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// glTF is +Y up in metres; the game is +Z up in centimetres: (x, y, z) -> (x, -z, y).
void ToGameDirection(const float in[3], float out[3])
{
    // All three are read before any is written, so `out` may be the same array as `in`.
    const float x = in[0];
    const float y = in[1];
    const float z = in[2];
    out[0] = x;
    out[1] = -z;
    out[2] = y;
}

void ToGamePoint(const float in[3], float out[3])
{
    ToGameDirection(in, out);
    for (int axis = 0; axis < 3; ++axis)
        out[axis] *= METRES_TO_CENTIMETRES;
}

// The change of axes is a pure turn with no mirroring, so a quaternion's x, y, z turn as a
// direction does and its w stays.
void ToGameRotation(const float in[4], float out[4])
{
    ToGameDirection(in, out);
    out[3] = in[3];
}

// A scale is a size along an axis and has no direction to negate, so y and z only trade places:
// (1, 2, 3) becomes (1, 3, 2).
void ToGameScale(const float in[3], float out[3])
{
    const float x = in[0];
    const float y = in[1];
    const float z = in[2];
    out[0] = x;
    out[1] = z;
    out[2] = y;
}

// M' = C M C^-1 for C the turn and scaling above, on a column-major matrix.
void ToGameMatrix(const float in[16], float out[16])
{
    // The inverse of a turn is its transpose, which is why TURN is read once by row and once by
    // column. The factor of 100 cancels out of these nine numbers, so only the translation below
    // is scaled.
    static constexpr float TURN[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    sum += TURN[row][k] * in[l * 4 + k] * TURN[column][l];
            out[column * 4 + row] = sum;
        }
    const float translation[3] = {in[12], in[13], in[14]};
    ToGamePoint(translation, out + 12);
    // The bottom row is set, not converted: whatever the file holds in those four places is
    // dropped.
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

bool IsFiniteAll(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

bool NormaliseRotation(float q[4])
{
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as "not greater" so that a NaN length fails too. On false the four numbers are left
    // as they were.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return false;
    for (int i = 0; i < 4; ++i)
        q[i] /= length;
    return true;
}

// A rotation's quaternion from its matrix (column-major 3x3 inside a 4x4, columns unit).
void RotationFromMatrix(const float m[16], float q[4])
{
    // The branch follows the largest of the trace and the three diagonal terms, to keep the
    // divisor s well away from zero. For no turn the trace is 3, s is 4 and w is 1. For a half
    // turn about x the diagonal is 1, -1, -1, so the second branch gives s = 4 and x = 1.
    const float trace = m[0] + m[5] + m[10];
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (m[6] - m[9]) / s;
        q[1] = (m[8] - m[2]) / s;
        q[2] = (m[1] - m[4]) / s;
    }
    else if (m[0] > m[5] && m[0] > m[10])
    {
        const float s = std::sqrt(1.0f + m[0] - m[5] - m[10]) * 2.0f;
        q[3] = (m[6] - m[9]) / s;
        q[0] = 0.25f * s;
        q[1] = (m[4] + m[1]) / s;
        q[2] = (m[8] + m[2]) / s;
    }
    else if (m[5] > m[10])
    {
        const float s = std::sqrt(1.0f + m[5] - m[0] - m[10]) * 2.0f;
        q[3] = (m[8] - m[2]) / s;
        q[0] = (m[4] + m[1]) / s;
        q[1] = 0.25f * s;
        q[2] = (m[9] + m[6]) / s;
    }
    else
    {
        const float s = std::sqrt(1.0f + m[10] - m[0] - m[5]) * 2.0f;
        q[3] = (m[1] - m[4]) / s;
        q[0] = (m[8] + m[2]) / s;
        q[1] = (m[9] + m[6]) / s;
        q[2] = 0.25f * s;
    }
}

// The cast matters: where char is signed, bytes from 0x80 up would be negative, fall below 0x20
// and have names with accented letters refused.
bool IsBoneName(const std::string& name)
{
    return !name.empty() && name.size() <= VModelFile::MAX_BONE_NAME_CHARS &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}
}  // namespace

// Turns one parsed document into the model, checking every index and every byte range it
// follows; the first fault refuses the whole file.
class cModelFileReader
{
public:
    // The three budgets start from the file's size and only go down, so many small items are held
    // to the same total as one large one. A file of 1,000,000 bytes may have 8,000,000 bytes read
    // through its accessors.
    cModelFileReader(const tinygltf::Model& gltf, VModelFile& model, uint64_t fileBytes, std::string& reason)
        : mGltf(gltf)
        , mModel(model)
        , mReason(reason)
        , mReadBudget(fileBytes * READ_BUDGET_PER_FILE_BYTE)
        , mPictureBudget(std::min(fileBytes * PICTURE_BYTES_PER_FILE_BYTE, MAX_PICTURE_BYTES))
        , mMadeBudget(std::min(fileBytes * VModelFile::MADE_BYTES_PER_FILE_BYTE,
                               static_cast<uint64_t>(VModelFile::MAX_MADE_BYTES)))
    {
    }

    // The order matters. ReadNodes fills mOrder, which skins, parts and animations use to renumber
    // nodes; materials look up pictures already read; parts need the materials and skins; the box
    // needs all of the geometry. The first false stops the chain.
    bool Read()
    {
        return ReadNodes() && ReadPictures() && ReadMaterials() && ReadSkins() && ReadParts() && ReadAnimations() &&
               MeasureBox();
    }

private:
    // One accessor's elements laid out in its buffer view, checked to lie inside it.
    struct cElements
    {
        // Points into the document's own buffer, so it is good only while mGltf lives.
        const uint8_t* mFirst = nullptr;
        size_t mStride = 0;
        size_t mCount = 0;
        int mComponents = 0;
        int mComponentType = 0;
        bool mNormalised = false;
    };

    bool Refuse(std::string text) { return Fail(mReason, std::move(text)); }

    // What the model will hold, however its parts share, weighed as it is made.
    bool Make(uint64_t count, uint64_t bytesEach)
    {
        // Divides instead of multiplying, so a huge count cannot wrap and pass. With 100 bytes
        // left and 32 each, 3 pass and leave 4, while 4 are refused. Callers ask before they grow
        // the model's lists.
        if (bytesEach != 0 && count > mMadeBudget / bytesEach)
            return Refuse("makes more than its size allows (16 bytes a file byte, 128 MiB in all) of vertices, "
                          "indices, joints and keys");
        mMadeBudget -= count * bytesEach;
        return true;
    }

    // Zero stands for an unknown type, which Locate refuses; past that point a component's size is
    // 1, 2 or 4.
    static int ComponentBytes(int type)
    {
        switch (type)
        {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
        }
    }

    // Gives raw bytes to read with Component or WholeComponent, neither of which checks a range of
    // its own. Everything they rely on is settled here, and `out` is filled only on success.
    bool Locate(int index, int components, const char* what, cElements& out)
    {
        const std::string name = std::string(what) + " (accessor " + std::to_string(index) + ")";
        if (index < 0 || static_cast<size_t>(index) >= mGltf.accessors.size())
            return Refuse("lies: " + name + " is missing");
        const tinygltf::Accessor& accessor = mGltf.accessors[static_cast<size_t>(index)];
        const int componentBytes = ComponentBytes(accessor.componentType);
        // An accessor with no buffer view, or with sparse replacements, is refused here although
        // glTF permits both: the reader has only one way to find an element.
        if (accessor.sparse.isSparse || accessor.bufferView < 0 ||
            static_cast<size_t>(accessor.bufferView) >= mGltf.bufferViews.size())
            return Refuse("lies: " + name + " has no data of its own");
        if (componentBytes == 0 || tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type)) != components)
            return Refuse("lies: " + name + " is not of the kind its use needs");
        const tinygltf::BufferView& view = mGltf.bufferViews[static_cast<size_t>(accessor.bufferView)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= mGltf.buffers.size())
            return Refuse("lies: " + name + " names a missing buffer");
        const std::vector<unsigned char>& buffer = mGltf.buffers[static_cast<size_t>(view.buffer)].data;
        const uint64_t elementBytes = static_cast<uint64_t>(componentBytes) * static_cast<uint64_t>(components);
        // A byteStride of 0 means the elements are packed end to end. Otherwise it is the distance
        // between their starts, as when positions and normals are interleaved.
        const uint64_t stride = view.byteStride ? view.byteStride : elementBytes;
        const uint64_t count = accessor.count;
        const uint64_t viewEnd = static_cast<uint64_t>(view.byteOffset) + view.byteLength;
        const uint64_t start = static_cast<uint64_t>(view.byteOffset) + accessor.byteOffset;
        // The last element needs only its own bytes, not a full stride. Take 48 bytes of room,
        // elements of 12 and a stride of 16: (48 - 12) / 16 = 2, so 3 elements fit and a fourth
        // does not. Room is compared with one element first, or the subtraction would wrap.
        const uint64_t room = start <= viewEnd ? viewEnd - start : 0;
        if (count == 0 || stride < elementBytes || viewEnd > buffer.size() || room < elementBytes ||
            count - 1 > (room - elementBytes) / stride)
            return Refuse("lies: " + name + " reaches past its buffer");
        // The product cannot overflow, as the elements were just shown to fit the view. The charge
        // is made at each call, so an accessor used ten times is paid for ten times.
        if (count * elementBytes > mReadBudget)
            return Refuse("lies: its data is read over and over, past what the file's size allows");
        mReadBudget -= count * elementBytes;
        out.mFirst = buffer.data() + start;
        out.mStride = static_cast<size_t>(stride);
        out.mCount = static_cast<size_t>(count);
        out.mComponents = components;
        out.mComponentType = accessor.componentType;
        out.mNormalised = accessor.normalized;
        return true;
    }

    // Values are copied out with memcpy because a view may place them at any address. Normalised
    // whole numbers become fractions: an unsigned byte of 51 gives 51 / 255 = 0.2.
    static float Component(const cElements& elements, size_t element, int component)
    {
        const uint8_t* at = elements.mFirst + element * elements.mStride +
                            static_cast<size_t>(component * ComponentBytes(elements.mComponentType));
        switch (elements.mComponentType)
        {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
        {
            float value;
            memcpy(&value, at, sizeof(value));
            return value;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return elements.mNormalised ? *at / 255.0f : *at;
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        {
            const float value = static_cast<int8_t>(*at);
            // The lowest signed byte, -128, would give slightly less than -1, so it is clamped.
            return elements.mNormalised ? std::max(value / 127.0f, -1.0f) : value;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        {
            uint16_t value;
            memcpy(&value, at, sizeof(value));
            return elements.mNormalised ? value / 65535.0f : value;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        {
            int16_t value;
            memcpy(&value, at, sizeof(value));
            return elements.mNormalised ? std::max(value / 32767.0f, -1.0f) : value;
        }
        default:
        {
            uint32_t value;
            memcpy(&value, at, sizeof(value));
            return static_cast<float>(value);
        }
        }
    }

    // Keeps whole numbers exact, where a float would round large 32-bit ones. Used for indices and
    // joints, whose callers check the range.
    uint32_t WholeComponent(const cElements& elements, size_t element, int component) const
    {
        const uint8_t* at = elements.mFirst + element * elements.mStride +
                            static_cast<size_t>(component * ComponentBytes(elements.mComponentType));
        switch (elements.mComponentType)
        {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *at;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        {
            uint16_t value;
            memcpy(&value, at, sizeof(value));
            return value;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        {
            uint32_t value;
            memcpy(&value, at, sizeof(value));
            return value;
        }
        // Larger than any joint or vertex count allowed here, so the callers' range checks refuse
        // signed and float data without a test of their own.
        default: return UINT32_MAX;   // no whole number
        }
    }

    // Floats of an accessor, finite, as many a element as asked.
    bool ReadFloats(int index, int components, const char* what, std::vector<float>& out, size_t& count)
    {
        cElements elements;
        if (!Locate(index, components, what, elements))
            return false;
        // Whole numbers are taken only if marked normalised, which makes them fractions in
        // Component.
        if (elements.mComponentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !elements.mNormalised)
            return Refuse(std::string("lies: ") + what + " is not made of numbers with fractions");
        // Locate has already held the count to bytes that exist, so a false count cannot ask for a
        // huge list.
        out.resize(elements.mCount * static_cast<size_t>(components));
        for (size_t element = 0; element < elements.mCount; ++element)
            for (int component = 0; component < components; ++component)
            {
                const float value = Component(elements, element, component);
                if (!std::isfinite(value) || std::fabs(value) > MAX_COORDINATE_METRES)
                    return Refuse(std::string("lies: ") + what + " holds a number that is not finite or out of range");
                out[element * static_cast<size_t>(components) + static_cast<size_t>(component)] = value;
            }
        count = elements.mCount;
        return true;
    }

    bool ReadNodes()
    {
        const size_t count = mGltf.nodes.size();
        // -1 marks a root. The loop gives each child its one parent, and a node listed twice, even
        // by the same parent, is caught at the second time.
        std::vector<int> parents(count, -1);
        for (size_t i = 0; i < count; ++i)
            for (const int child : mGltf.nodes[i].children)
            {
                if (child < 0 || static_cast<size_t>(child) >= count)
                    return Refuse("lies: node " + std::to_string(i) + " names a missing child");
                if (parents[static_cast<size_t>(child)] >= 0 || static_cast<size_t>(child) == i)
                    return Refuse("lies: the node tree has a cycle or a node with two parents (node " +
                                  std::to_string(child) + ")");
                parents[static_cast<size_t>(child)] = static_cast<int>(i);
            }
        // Parents first: a walk from the roots. A node never reached hangs in a cycle.
        mOrder.assign(count, -1);
        std::vector<int> pending;
        // Pushed last to first so that the lowest root is taken first, and the children likewise
        // below. With node 2 under node 0 and node 1 alone, the walk goes 0, 2, 1 and mOrder
        // becomes {0, 2, 1}.
        for (size_t i = count; i-- > 0;)
            if (parents[i] < 0)
                pending.push_back(static_cast<int>(i));
        std::vector<int> byOrder;
        while (!pending.empty())
        {
            const int node = pending.back();
            pending.pop_back();
            mOrder[static_cast<size_t>(node)] = static_cast<int>(byOrder.size());
            byOrder.push_back(node);
            const std::vector<int>& children = mGltf.nodes[static_cast<size_t>(node)].children;
            for (size_t k = children.size(); k-- > 0;)
                pending.push_back(children[k]);
        }
        // Each node has at most one parent, so the walk meets none twice and must end. Two nodes
        // naming each other both have a parent, are never pushed and leave the count short.
        if (byOrder.size() != count)
            return Refuse("lies: the node tree has a cycle");
        int bones = 0;
        std::unordered_set<std::string> boneNames;   // folded to lower case, as the game finds bones
        for (const int source : byOrder)
        {
            const tinygltf::Node& from = mGltf.nodes[static_cast<size_t>(source)];
            VModelFile::cNode& node = mModel.mNodes.emplace_back();
            const int parent = parents[static_cast<size_t>(source)];
            // The parent was walked earlier, so mParent is lower than the node's own index.
            // ComputePlacements depends on that to finish in one pass.
            node.mParent = parent >= 0 ? mOrder[static_cast<size_t>(parent)] : -1;
            float translation[3] = {0.0f, 0.0f, 0.0f};
            float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            float scale[3] = {1.0f, 1.0f, 1.0f};
            // A node with a matrix has its translation, rotation and scale fields passed over: the
            // matrix is split into those three parts, so that animations can replace each alone.
            if (from.matrix.size() == 16)
            {
                float m[16];
                for (int i = 0; i < 16; ++i)
                    m[i] = static_cast<float>(from.matrix[static_cast<size_t>(i)]);
                if (!IsFiniteAll(m, 16))
                    return Refuse("lies: node " + std::to_string(source) + " has a matrix that is not finite");
                for (int column = 0; column < 3; ++column)
                {
                    // A column's length is the scale along that axis. Dividing by it leaves the
                    // unit columns that RotationFromMatrix needs, and a length near zero or NaN is
                    // refused before the division.
                    scale[column] = std::sqrt(m[column * 4] * m[column * 4] + m[column * 4 + 1] * m[column * 4 + 1] +
                                              m[column * 4 + 2] * m[column * 4 + 2]);
                    if (!(scale[column] > 1e-6f))
                        return Refuse("lies: node " + std::to_string(source) + " has a matrix that flattens it");
                    for (int row = 0; row < 3; ++row)
                        m[column * 4 + row] /= scale[column];
                }
                RotationFromMatrix(m, rotation);
                translation[0] = m[12];
                translation[1] = m[13];
                translation[2] = m[14];
            }
            else
            {
                // A field that is not there keeps the default set above: no move, no turn, a scale
                // of one.
                const auto copy = [](const std::vector<double>& values, float* out, size_t size) {
                    if (values.empty())
                        return true;
                    if (values.size() != size)
                        return false;
                    for (size_t i = 0; i < size; ++i)
                        out[i] = static_cast<float>(values[i]);
                    return true;
                };
                if (!copy(from.translation, translation, 3) || !copy(from.rotation, rotation, 4) ||
                    !copy(from.scale, scale, 3))
                    return Refuse("lies: node " + std::to_string(source) + " has a pose of the wrong size");
            }
            // The three distances are added, so (6000, 5000, 0) metres is refused although each
            // number alone is below 10,000. A NaN would slip past the comparison, so IsFiniteAll
            // is asked first.
            const float reach = std::fabs(translation[0]) + std::fabs(translation[1]) + std::fabs(translation[2]);
            if (!IsFiniteAll(translation, 3) || !IsFiniteAll(scale, 3) || !NormaliseRotation(rotation) ||
                reach > MAX_COORDINATE_METRES)
                return Refuse("lies: node " + std::to_string(source) +
                              " has a pose that is not finite or out of range");
            ToGamePoint(translation, node.mTranslation);
            ToGameRotation(rotation, node.mRotation);
            ToGameScale(scale, node.mScale);
            if (IsBoneName(from.name))
            {
                std::string folded = from.name;
                for (char& c : folded)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // Of nodes called "Spine" and "spine" the first in walk order becomes the bone.
                // The second keeps its name but takes no bone number, and does not count toward
                // the limit.
                const bool taken = boneNames.count(folded) != 0;
                node.mName = from.name.c_str();
                if (!taken && bones == VModelFile::MAX_BONES)
                    return Refuse("has more than 256 bones (named nodes)");
                if (!taken)
                {
                    node.mBone = bones++;
                    boneNames.insert(std::move(folded));
                }
            }
        }
        return true;
    }

    bool ReadPictures()
    {
        uint64_t decoded = 0;
        for (size_t i = 0; i < mGltf.images.size(); ++i)
        {
            const tinygltf::Image& image = mGltf.images[i];
            const std::string name = "picture " + std::to_string(i);
            // A picture that gives no type goes on, and the signature below decides.
            if (!image.mimeType.empty() && image.mimeType != "image/png")
                return Refuse(name + " is not a PNG picture");
            // The checked document keeps every picture in a buffer view inside its buffer.
            const tinygltf::BufferView& view = mGltf.bufferViews[static_cast<size_t>(image.bufferView)];
            const std::vector<unsigned char>& buffer = mGltf.buffers[static_cast<size_t>(view.buffer)].data;
            if (view.byteOffset + view.byteLength > buffer.size())
                return Refuse("lies: " + name + " reaches past its buffer");
            const uint8_t* bytes = buffer.data() + view.byteOffset;
            static constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
            // A PNG has 8 bytes of signature, 8 of chunk header, then width at 16 and height at
            // 20. So 24 bytes must be there before either is read.
            if (view.byteLength < 24 || memcmp(bytes, PNG_SIGNATURE, 8) != 0)
                return Refuse(name + " is not a picture");
            // The size the header claims, weighed before anything is decoded.
            const auto bigEndian = [](const uint8_t* at) {
                return (uint64_t(at[0]) << 24) | (uint64_t(at[1]) << 16) | (uint64_t(at[2]) << 8) | at[3];
            };
            const uint64_t width = bigEndian(bytes + 16);
            const uint64_t height = bigEndian(bytes + 20);
            // The sum runs over all the pictures. One of 1024 by 1024 counts as 4,194,304 bytes,
            // which at 1032 a file byte takes a file of at least 4,065 bytes.
            decoded += width * height * 4;
            if (width > static_cast<uint64_t>(cPngReader::MAX_SIDE_PIXELS) ||
                height > static_cast<uint64_t>(cPngReader::MAX_SIDE_PIXELS) || decoded > mPictureBudget)
                return Refuse(name + " is larger than the file's size allows");
            // Each picture adds one texture or refuses the file, so texture i is picture i;
            // ReadMaterials uses the file's picture index directly.
            VModelFile::cTexture& texture = mModel.mTextures.emplace_back();
            const char* why = "";
            if (!cPngReader::ReadRgba(bytes, view.byteLength, texture.mRgba, texture.mWidth, texture.mHeight, why))
                return Refuse(name + " is not a picture: " + why);
        }
        return true;
    }

    bool ReadMaterials()
    {
        for (size_t i = 0; i < mGltf.materials.size(); ++i)
        {
            const tinygltf::Material& from = mGltf.materials[i];
            VModelFile::cMaterial& material = mModel.mMaterials.emplace_back();
            const std::vector<double>& factor = from.pbrMetallicRoughness.baseColorFactor;
            // When the file gives no colour the library supplies four ones, so any other size came
            // from the file.
            if (factor.size() != 4)
                return Refuse("lies: material " + std::to_string(i) + " has a colour of the wrong size");
            // Infinity is clamped to 1 or 0, but NaN passes through std::clamp unchanged, which
            // the finite check after the loop catches.
            for (size_t k = 0; k < 4; ++k)
                material.mBaseColor[k] = std::clamp(static_cast<float>(factor[k]), 0.0f, 1.0f);
            if (!IsFiniteAll(material.mBaseColor, 4))
                return Refuse("lies: material " + std::to_string(i) + " has a colour that is not finite");
            // Two steps: the material names a texture, and the texture's source names the picture.
            // A material with no texture has an index of -1 and skips this.
            const int texture = from.pbrMetallicRoughness.baseColorTexture.index;
            if (texture >= 0)
            {
                const int source = static_cast<size_t>(texture) < mGltf.textures.size()
                                       ? mGltf.textures[static_cast<size_t>(texture)].source
                                       : -1;
                if (source < 0 || static_cast<size_t>(source) >= mModel.mTextures.size())
                    return Refuse("lies: material " + std::to_string(i) + " names a missing texture");
                material.mTexture = source;
            }
            if (from.alphaMode == "BLEND")
                material.mAlphaMode = VModelFile::eAlphaMode::Blend;
            else if (from.alphaMode == "MASK")
                material.mAlphaMode = VModelFile::eAlphaMode::Mask;
            // 0.5 is the cutoff glTF gives when none is written.
            material.mAlphaCutoff = std::isfinite(from.alphaCutoff) ? static_cast<float>(from.alphaCutoff) : 0.5f;
        }
        return true;
    }

    bool ReadSkins()
    {
        for (size_t i = 0; i < mGltf.skins.size(); ++i)
        {
            const tinygltf::Skin& from = mGltf.skins[i];
            VModelFile::cSkin& skin = mModel.mSkins.emplace_back();
            const std::string name = "skin " + std::to_string(i);
            if (from.joints.empty() || from.joints.size() > static_cast<size_t>(VModelFile::MAX_SKIN_JOINTS))
                return Refuse(name + " has no joints or more than 256");
            // A joint costs its node index and a matrix of 16 floats, 68 bytes with a 4-byte int.
            if (!Make(from.joints.size(), sizeof(int) + 16 * sizeof(float)))
                return false;
            for (const int joint : from.joints)
            {
                if (joint < 0 || static_cast<size_t>(joint) >= mOrder.size())
                    return Refuse("lies: " + name + " names a missing joint (node " + std::to_string(joint) + ")");
                skin.mJoints.push_back(mOrder[static_cast<size_t>(joint)]);
            }
            // Each joint starts with the identity, whose ones stand at 0, 5, 10 and 15 of its 16
            // floats. A skin without matrices keeps it.
            skin.mInverseBind.assign(16 * from.joints.size(), 0.0f);
            for (size_t joint = 0; joint < from.joints.size(); ++joint)
                for (int k = 0; k < 4; ++k)
                    skin.mInverseBind[joint * 16 + static_cast<size_t>(k) * 5] = 1.0f;
            if (from.inverseBindMatrices < 0)
                continue;
            std::vector<float> matrices;
            size_t count = 0;
            if (!ReadFloats(from.inverseBindMatrices, 16, "a skin's inverse bind matrices", matrices, count))
                return false;
            // More matrices than joints are accepted, and the extra ones are not used.
            if (count < from.joints.size())
                return Refuse("lies: " + name + " has fewer inverse bind matrices than joints");
            for (size_t joint = 0; joint < from.joints.size(); ++joint)
                ToGameMatrix(matrices.data() + joint * 16, skin.mInverseBind.data() + joint * 16);
        }
        return true;
    }

    // Each primitive of a mesh once, however many nodes show it.
    bool ReadPrimitive(const tinygltf::Primitive& from, int skin, VModelFile::cPrimitive& primitive)
    {
        // Gives -1 for an attribute the primitive does not have, the same value Locate refuses; so
        // positions are required, while the rest are asked for first.
        const auto attribute = [&from](const char* name) {
            const auto found = from.attributes.find(name);
            return found == from.attributes.end() ? -1 : found->second;
        };
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> uvs;
        std::vector<float> weights;
        size_t vertexCount = 0;
        size_t count = 0;
        const size_t first = mModel.mVertices.size();
        const int positionAccessor = attribute("POSITION");
        // The accessor's claimed count is looked at before ReadFloats makes room for it. `first`
        // never passes the limit, so the subtraction cannot wrap. A bad index is left to
        // ReadFloats, which has the words for it.
        if (positionAccessor >= 0 && static_cast<size_t>(positionAccessor) < mGltf.accessors.size() &&
            mGltf.accessors[static_cast<size_t>(positionAccessor)].count >
                static_cast<size_t>(VModelFile::MAX_VERTICES) - first)
            return Refuse("has more than 1000000 vertices");
        if (!ReadFloats(positionAccessor, 3, "a mesh's positions", positions, vertexCount))
            return false;
        // The reason is empty until something fails, so it tells the two cases apart: if
        // ReadFloats failed its own words are kept, and if it is still empty the counts differ.
        if (attribute("NORMAL") >= 0 &&
            (!ReadFloats(attribute("NORMAL"), 3, "a mesh's normals", normals, count) || count != vertexCount))
            return mReason.empty() ? Refuse("lies: a mesh has fewer normals than positions") : false;
        if (attribute("TEXCOORD_0") >= 0 &&
            (!ReadFloats(attribute("TEXCOORD_0"), 2, "a mesh's texture coordinates", uvs, count) ||
             count != vertexCount))
            return mReason.empty() ? Refuse("lies: a mesh has fewer texture coordinates than positions") : false;
        cElements joints;
        // Joints without a skin on the node, or without weights, leave the primitive rigid; its
        // vertices then get a full first weight.
        primitive.mSkinned = skin >= 0 && attribute("JOINTS_0") >= 0 && attribute("WEIGHTS_0") >= 0;
        if (primitive.mSkinned)
        {
            if (!Locate(attribute("JOINTS_0"), 4, "a mesh's joints", joints) ||
                !ReadFloats(attribute("WEIGHTS_0"), 4, "a mesh's weights", weights, count))
                return false;
            if (joints.mCount != vertexCount || count != vertexCount)
                return Refuse("lies: a mesh has fewer joints or weights than positions");
        }
        if (!Make(vertexCount, sizeof(VModelFile::cVertex)))
            return false;
        // Made only after every count agrees and the budget allows it. New vertices go behind
        // those of earlier primitives, starting at `first`.
        mModel.mVertices.resize(first + vertexCount);
        const size_t jointCount = skin >= 0 ? mModel.mSkins[static_cast<size_t>(skin)].mJoints.size() : 0;
        for (size_t v = 0; v < vertexCount; ++v)
        {
            VModelFile::cVertex& vertex = mModel.mVertices[first + v];
            vertex = {};
            ToGamePoint(&positions[v * 3], vertex.mPosition);
            if (!normals.empty())
                ToGameDirection(&normals[v * 3], vertex.mNormal);
            if (!uvs.empty())
                memcpy(vertex.mUV, &uvs[v * 2], sizeof(vertex.mUV));
            if (primitive.mSkinned)
                for (int k = 0; k < 4; ++k)
                {
                    // All four joints are checked, even one whose weight is 0. A skin has at most
                    // 256 joints, so a joint that passes fits the byte it is stored in.
                    const uint32_t joint = WholeComponent(joints, v, k);
                    if (joint >= jointCount)
                        return Refuse("lies: a vertex names a joint its skin does not have");
                    vertex.mJoints[k] = static_cast<uint8_t>(joint);
                    vertex.mWeights[k] = weights[v * 4 + static_cast<size_t>(k)];
                }
            else
                vertex.mWeights[0] = 1.0f;
        }
        primitive.mFirstIndex = static_cast<uint32_t>(mModel.mIndices.size());
        if (from.indices >= 0)
        {
            cElements indices;
            if (!Locate(from.indices, 1, "a mesh's indices", indices))
                return false;
            if (indices.mCount % 3 != 0)
                return Refuse("lies: a mesh's index count is no whole number of triangles");
            if (!Make(indices.mCount, sizeof(uint32_t)))
                return false;
            mModel.mIndices.reserve(mModel.mIndices.size() + indices.mCount);
            for (size_t i = 0; i < indices.mCount; ++i)
            {
                const uint32_t index = WholeComponent(indices, i, 0);
                if (index >= vertexCount)
                    return Refuse("lies: a mesh's index points past its vertices");
                // The file counts from the primitive's own first vertex, the model from the start
                // of its one list: with `first` at 500, index 3 becomes 503.
                mModel.mIndices.push_back(static_cast<uint32_t>(first) + index);
            }
        }
        else
        {
            // Without an index list the vertices are the corners in order, three to a triangle,
            // and indices are written for them so that every primitive is drawn the same way.
            if (vertexCount % 3 != 0)
                return Refuse("lies: a mesh's vertex count is no whole number of triangles");
            if (!Make(vertexCount, sizeof(uint32_t)))
                return false;
            for (size_t v = 0; v < vertexCount; ++v)
                mModel.mIndices.push_back(static_cast<uint32_t>(first + v));
        }
        primitive.mIndexCount = static_cast<uint32_t>(mModel.mIndices.size()) - primitive.mFirstIndex;
        // Has to wait until the indices are in, as it finds the faces through them.
        if (normals.empty())
            MakeNormals(primitive, first, vertexCount);
        if (from.material >= 0 && static_cast<size_t>(from.material) >= mModel.mMaterials.size())
            return Refuse("lies: a mesh names a missing material");
        // A negative value is kept and means that no material was named.
        primitive.mMaterial = from.material;
        return true;
    }

    // Without normals a mesh is lit by its faces' own, shared at each corner.
    void MakeNormals(const VModelFile::cPrimitive& primitive, size_t first, size_t vertexCount)
    {
        for (uint32_t i = primitive.mFirstIndex; i + 2 < primitive.mFirstIndex + primitive.mIndexCount; i += 3)
        {
            VModelFile::cVertex* corners[3];
            for (int k = 0; k < 3; ++k)
                corners[k] = &mModel.mVertices[mModel.mIndices[i + static_cast<uint32_t>(k)]];
            float a[3];
            float b[3];
            for (int axis = 0; axis < 3; ++axis)
            {
                a[axis] = corners[1]->mPosition[axis] - corners[0]->mPosition[axis];
                b[axis] = corners[2]->mPosition[axis] - corners[0]->mPosition[axis];
            }
            // The cross product's length is twice the triangle's area, so large faces count for
            // more at a shared corner. For corners (0,0,0), (1,0,0) and (0,1,0) it is (0,0,1): a
            // face whose corners run anticlockwise points at the viewer.
            const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            for (VModelFile::cVertex* corner : corners)
                for (int axis = 0; axis < 3; ++axis)
                    corner->mNormal[axis] += n[axis];
        }
        for (size_t v = first; v < first + vertexCount; ++v)
        {
            float* n = mModel.mVertices[v].mNormal;
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // Where the faces cancel out, have no area, or do not use the vertex, there is no
            // direction to scale, so the normal points up.
            if (length > 0.0f)
                for (int axis = 0; axis < 3; ++axis)
                    n[axis] /= length;
            else
                n[2] = 1.0f;
        }
    }

    bool ReadParts()
    {
        // (mesh, primitive, skin) -> our primitive: made once, shown by every node naming it.
        std::map<std::tuple<int, size_t, int>, int> made;
        uint64_t pairs = 0;
        uint64_t drawnIndices = 0;
        for (size_t source = 0; source < mGltf.nodes.size(); ++source)
        {
            const tinygltf::Node& from = mGltf.nodes[source];
            if (from.mesh < 0)
                continue;
            if (static_cast<size_t>(from.mesh) >= mGltf.meshes.size())
                return Refuse("lies: node " + std::to_string(source) + " names a missing mesh");
            if (from.skin >= 0 && static_cast<size_t>(from.skin) >= mModel.mSkins.size())
                return Refuse("lies: node " + std::to_string(source) + " names a missing skin");
            const std::vector<tinygltf::Primitive>& primitives =
                mGltf.meshes[static_cast<size_t>(from.mesh)].primitives;
            // `pairs` never passes the limit, so the subtraction cannot wrap. Points and lines
            // count here too, though they are skipped below.
            if (primitives.size() > static_cast<size_t>(VModelFile::MAX_PARTS) - pairs)
                return Refuse("has more than 65536 parts (primitives of the meshes its nodes show)");
            pairs += primitives.size();
            for (size_t p = 0; p < primitives.size(); ++p)
            {
                // Only triangles are drawn; points and lines of a mesh are left out.
                if (primitives[p].mode != -1 && primitives[p].mode != TINYGLTF_MODE_TRIANGLES)
                    continue;
                // The skin is part of the key because it decides whether the primitive is skinned
                // and which joints are valid. A mesh shown under two skins is therefore read
                // twice.
                const auto key = std::make_tuple(from.mesh, p, from.skin);
                auto found = made.find(key);
                if (found == made.end())
                {
                    VModelFile::cPrimitive read;
                    if (!ReadPrimitive(primitives[p], from.skin, read))
                        return false;
                    found = made.emplace(key, static_cast<int>(mModel.mPrimitives.size())).first;
                    mModel.mPrimitives.push_back(read);
                }
                const int primitive = found->second;
                // Counted for each showing, as drawing is what costs: a primitive of 300,000
                // indices may be shown by 10 nodes and is refused at the 11th.
                drawnIndices += mModel.mPrimitives[static_cast<size_t>(primitive)].mIndexCount;
                if (drawnIndices > static_cast<uint64_t>(VModelFile::MAX_DRAWN_INDICES))
                    return Refuse("draws more than 3000000 indices in all (a primitive counted again for each node "
                                  "that shows it)");
                VModelFile::cPart& part = mModel.mParts.emplace_back();
                part.mNode = mOrder[source];
                part.mPrimitive = primitive;
                // A node may have a skin while this primitive has no joints or weights; the part
                // is then rigid and stands where its node does.
                part.mSkin = mModel.mPrimitives[static_cast<size_t>(primitive)].mSkinned ? from.skin : -1;
            }
        }
        if (mModel.mParts.empty())
            return Refuse("has no mesh to draw");
        return true;
    }

    bool ReadAnimations()
    {
        for (size_t i = 0; i < mGltf.animations.size(); ++i)
        {
            const tinygltf::Animation& from = mGltf.animations[i];
            const std::string name = "animation " + std::to_string(i);
            VModelFile::cAnimation& animation = mModel.mAnimations.emplace_back();
            // A name that does not qualify is dropped, but the animation stays, so indices still
            // match the file's.
            animation.mName = IsBoneName(from.name) ? from.name.c_str() : "";
            for (const tinygltf::AnimationChannel& channelFrom : from.channels)
            {
                VModelFile::cChannel channel;
                int components = 3;
                if (channelFrom.target_path == "translation")
                    channel.mPath = VModelFile::eChannelPath::Translation;
                else if (channelFrom.target_path == "rotation")
                {
                    channel.mPath = VModelFile::eChannelPath::Rotation;
                    components = 4;
                }
                else if (channelFrom.target_path == "scale")
                    channel.mPath = VModelFile::eChannelPath::Scale;
                else
                    continue;   // morph weights: no morphing here
                if (channelFrom.target_node < 0 || static_cast<size_t>(channelFrom.target_node) >= mOrder.size() ||
                    channelFrom.sampler < 0 || static_cast<size_t>(channelFrom.sampler) >= from.samplers.size())
                    return Refuse("lies: " + name + " moves a missing node or uses a missing sampler");
                channel.mNode = mOrder[static_cast<size_t>(channelFrom.target_node)];
                const tinygltf::AnimationSampler& sampler = from.samplers[static_cast<size_t>(channelFrom.sampler)];
                size_t keys = 0;
                size_t values = 0;
                std::vector<float> raw;
                if (!ReadFloats(sampler.input, 1, "an animation's key times", channel.mTimes, keys) ||
                    !ReadFloats(sampler.output, components, "an animation's key values", raw, values))
                    return false;
                // Equal times are allowed, falling ones are not: SampleAnimation looks keys up by
                // binary search, which needs them sorted.
                for (size_t k = 0; k < keys; ++k)
                    if (channel.mTimes[k] < 0.0f || (k > 0 && channel.mTimes[k] < channel.mTimes[k - 1]))
                        return Refuse("lies: " + name + " has key times that go back");
                const bool cubic = sampler.interpolation == "CUBICSPLINE";
                channel.mStep = sampler.interpolation == "STEP";
                // Five cubic keys need 15 values, five of any other kind need 5.
                if (values != (cubic ? 3 * keys : keys))
                    return Refuse("lies: " + name + " has a different count of key values than key times");
                // One float for the time and the rest for the value: 16 bytes a key for a move or
                // a scale, 20 for a rotation.
                if (!Make(keys, sizeof(float) * static_cast<uint64_t>(1 + components)))
                    return false;
                channel.mValues.resize(keys * static_cast<size_t>(components));
                // For key 2 of a cubic rotation the value starts at float (3 * 2 + 1) * 4 = 28 of
                // `raw` and is stored from float 8 of mValues.
                for (size_t k = 0; k < keys; ++k)
                {
                    // A cubic key is (in-tangent, value, out-tangent): its value is enough here.
                    const float* value = &raw[(cubic ? 3 * k + 1 : k) * static_cast<size_t>(components)];
                    float* out = &channel.mValues[k * static_cast<size_t>(components)];
                    if (channel.mPath == VModelFile::eChannelPath::Translation)
                        ToGamePoint(value, out);
                    else if (channel.mPath == VModelFile::eChannelPath::Scale)
                        ToGameScale(value, out);
                    else
                    {
                        // Copied because `raw` is read through a const pointer and the rotation is
                        // made unit length in place.
                        float rotation[4] = {value[0], value[1], value[2], value[3]};
                        if (!NormaliseRotation(rotation))
                            return Refuse("lies: " + name + " holds a rotation of no length");
                        ToGameRotation(rotation, out);
                    }
                }
                // back() has a key to return, since Locate refuses an accessor of no elements. The
                // animation lasts as long as its longest channel.
                animation.mSeconds = std::max(animation.mSeconds, channel.mTimes.back());
                animation.mChannels.push_back(std::move(channel));
            }
        }
        return true;
    }

    // Measures the model at rest by the same placement code its users call, so it must run after
    // the nodes, parts and vertices are in.
    bool MeasureBox()
    {
        std::vector<VModelFile::cNodePose> poses;
        std::vector<float> placements;
        mModel.GetBindPoses(poses);
        mModel.ComputePlacements(poses, placements);
        bool empty = true;
        for (const VModelFile::cPart& part : mModel.mParts)
        {
            const VModelFile::cPrimitive& primitive = mModel.mPrimitives[static_cast<size_t>(part.mPrimitive)];
            const float* m = &placements[static_cast<size_t>(part.mNode) * 16];
            // Goes through the indices rather than the vertices, so a vertex that no triangle uses
            // does not stretch the box.
            for (uint32_t i = primitive.mFirstIndex; i < primitive.mFirstIndex + primitive.mIndexCount; ++i)
            {
                const float* p = mModel.mVertices[mModel.mIndices[i]].mPosition;
                float world[3] = {p[0], p[1], p[2]};
                // A skinned mesh rests where its vertices say; a rigid one where its node stands.
                if (part.mSkin < 0)
                    for (int axis = 0; axis < 3; ++axis)
                        world[axis] = m[axis] * p[0] + m[4 + axis] * p[1] + m[8 + axis] * p[2] + m[12 + axis];
                for (int axis = 0; axis < 3; ++axis)
                {
                    // The first point sets both corners; starting from zeros would draw the origin
                    // into every box.
                    mModel.mBoxMin[axis] = empty ? world[axis] : std::min(mModel.mBoxMin[axis], world[axis]);
                    mModel.mBoxMax[axis] = empty ? world[axis] : std::max(mModel.mBoxMax[axis], world[axis]);
                }
                empty = false;
            }
        }
        // Each number was finite alone, but scales multiplied down a long chain of nodes can still
        // overflow a float, and that shows up here.
        if (empty || !IsFiniteAll(mModel.mBoxMin, 3) || !IsFiniteAll(mModel.mBoxMax, 3))
            return Refuse("has no mesh to draw");
        return true;
    }

    const tinygltf::Model& mGltf;
    VModelFile& mModel;
    std::string& mReason;
    uint64_t mReadBudget;
    uint64_t mPictureBudget;
    uint64_t mMadeBudget;
    std::vector<int> mOrder;   // glTF node -> our node
};

VModelFile* VModelFile::Read(const uint8_t* bytes, size_t byteCount, std::string& reason)
{
    // More than tidiness: ReadPrimitive takes a reason that is not empty as the sign that a deeper
    // check has already failed.
    reason.clear();
    if (!bytes || byteCount == 0)
    {
        reason = "is empty";
        return nullptr;
    }
    // Comes before any pass over the bytes, and also keeps the count within the unsigned int the
    // library takes.
    if (byteCount > static_cast<uint64_t>(MAX_FILE_BYTES))
    {
        reason = "is larger than 64 MiB";
        return nullptr;
    }
    const char* json = nullptr;
    size_t jsonBytes = 0;
    uint64_t binBytes = 0;
    if (!ReadContainer(bytes, byteCount, json, jsonBytes, binBytes, reason))
        return nullptr;
    // The library reads the JSON into a document and walks extras recursively: the nesting is
    // bounded before any of that, and before our own pass, which keeps a frame a level.
    std::string depthError;
    if (!VJsonFile::CheckDepth(json, jsonBytes, depthError))
    {
        reason = "has JSON " + depthError;
        return nullptr;
    }
    {
        // The result of sax_parse is not needed: a pass that stopped early has left its fault in
        // the check, and Finish returns it. The library must not see the bytes before this has
        // passed.
        cDocumentCheck check(binBytes, jsonBytes);
        nlohmann::json::sax_parse(json, json + jsonBytes, &check);
        if (!check.Finish(reason))
            return nullptr;
    }
    tinygltf::Model gltf;
    std::string error;
    std::string warning;
    try
    {
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(&KeepPictureBytes, nullptr);
        // The library asks for outside files only through these calls, and each of them answers
        // that there is nothing.
        loader.SetFsCallbacks({&NoFileExists, &NoExpandedPath, &NoFileRead, &NoFileWrite, nullptr});
        if (!loader.LoadBinaryFromMemory(&gltf, &error, &warning, bytes, static_cast<unsigned int>(byteCount), "",
                                         tinygltf::REQUIRE_VERSION))
        {
            // The library may report several lines; only the first is kept, so the reason stays
            // one line.
            error.erase(std::find(error.begin(), error.end(), '\n'), error.end());
            reason = "is damaged: " + (error.empty() ? std::string("the glTF reader refused it") : error);
            return nullptr;
        }
    }
    catch (const std::exception& failure)
    {
        // The library's own containers may throw (out of memory): the file is refused, the game goes on.
        reason = std::string("could not be read: ") + failure.what();
        return nullptr;
    }
    // Owned here while it is being built, so a refusal frees the half-made model. On success
    // release() passes it to the caller, who must delete it.
    std::unique_ptr<VModelFile> model(new VModelFile());
    cModelFileReader reader(gltf, *model, byteCount, reason);
    if (!reader.Read())
        return nullptr;
    return model.release();
}

// Ignores letter case. Where two animations share a name the first in the file is found; -1 means
// none, and also a null or empty name.
int VModelFile::FindAnimation(const char* name) const
{
    if (!name || !name[0])
        return -1;
    for (size_t i = 0; i < mAnimations.size(); ++i)
        if (strcasecmp(mAnimations[i].mName.AsChar(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

void VModelFile::GetBoundingBox(float min[3], float max[3]) const
{
    memcpy(min, mBoxMin, sizeof(mBoxMin));
    memcpy(max, mBoxMax, sizeof(mBoxMax));
}

// Sizes the list to one pose a node, the size SampleAnimation insists on.
void VModelFile::GetBindPoses(std::vector<cNodePose>& poses) const
{
    poses.resize(mNodes.size());
    for (size_t i = 0; i < mNodes.size(); ++i)
    {
        memcpy(poses[i].mTranslation, mNodes[i].mTranslation, sizeof(poses[i].mTranslation));
        memcpy(poses[i].mRotation, mNodes[i].mRotation, sizeof(poses[i].mRotation));
        memcpy(poses[i].mScale, mNodes[i].mScale, sizeof(poses[i].mScale));
    }
}

// Writes only the parts of poses that the channels move and leaves the rest, so start from
// GetBindPoses. With an unknown animation or a list of the wrong size nothing changes. Time is not
// wrapped: before the first key or after the last, that key holds.
void VModelFile::SampleAnimation(int animation, float seconds, std::vector<cNodePose>& poses) const
{
    if (animation < 0 || static_cast<size_t>(animation) >= mAnimations.size() || poses.size() != mNodes.size())
        return;
    for (const cChannel& channel : mAnimations[static_cast<size_t>(animation)].mChannels)
    {
        const size_t components = channel.mPath == eChannelPath::Rotation ? 4 : 3;
        const size_t keys = channel.mTimes.size();
        // The last key at or before the time, and how far toward the next.
        size_t key = static_cast<size_t>(std::upper_bound(channel.mTimes.begin(), channel.mTimes.end(), seconds) -
                                         channel.mTimes.begin());
        // With keys at 0, 1 and 2 and a time of 1.5, upper_bound gives 2, so the key is 1 and the
        // way along 0.5. A time before the first key gives 0, which must not go to -1.
        key = key > 0 ? key - 1 : 0;
        float along = 0.0f;
        // A step channel leaves `along` at 0 and so holds each key until the next.
        if (!channel.mStep && key + 1 < keys && seconds > channel.mTimes[key])
        {
            const float span = channel.mTimes[key + 1] - channel.mTimes[key];
            along = span > 0.0f ? std::clamp((seconds - channel.mTimes[key]) / span, 0.0f, 1.0f) : 0.0f;
        }
        const float* a = &channel.mValues[key * components];
        // At the last key there is no next one; the key is then blended with itself.
        const float* b = &channel.mValues[std::min(key + 1, keys - 1) * components];
        float value[4];
        float sign = 1.0f;
        // A quaternion and its negative are the same rotation. A negative dot product means the
        // two lie more than a quarter turn apart as four-vectors, and blending them as they are
        // would go the long way.
        if (components == 4 && a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0.0f)
            sign = -1.0f;   // the shorter way round
        // A straight blend shortens a rotation, so it is made unit length again before it is
        // stored. If it has no length, the pose keeps the rotation it had.
        for (size_t k = 0; k < components; ++k)
            value[k] = a[k] + (sign * b[k] - a[k]) * along;
        cNodePose& pose = poses[static_cast<size_t>(channel.mNode)];
        if (channel.mPath == eChannelPath::Translation)
            memcpy(pose.mTranslation, value, sizeof(pose.mTranslation));
        else if (channel.mPath == eChannelPath::Scale)
            memcpy(pose.mScale, value, sizeof(pose.mScale));
        else if (NormaliseRotation(value))
            memcpy(pose.mRotation, value, sizeof(pose.mRotation));
    }
}

// Builds translation times rotation times scale, column by column: a point is scaled first, then
// turned, then moved. The rotation must already be of unit length, or the matrix would scale as
// well.
void VModelFile::ComposeMatrix(const cNodePose& pose, float out[16])
{
    const float x = pose.mRotation[0];
    const float y = pose.mRotation[1];
    const float z = pose.mRotation[2];
    const float w = pose.mRotation[3];
    const float rotation[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                                  {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                                  {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            out[column * 4 + row] = rotation[row][column] * pose.mScale[column];
        out[column * 4 + 3] = 0.0f;
    }
    out[12] = pose.mTranslation[0];
    out[13] = pose.mTranslation[1];
    out[14] = pose.mTranslation[2];
    out[15] = 1.0f;
}

// Gives a times b, so b acts on a point first.
void VModelFile::MultiplyMatrices(const float a[16], const float b[16], float out[16])
{
    // Gathered apart from `out`, so `out` may be the same array as either input.
    float result[16];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            result[column * 4 + row] = sum;
        }
    memcpy(out, result, sizeof(result));
}

// Places each node in the model's space, 16 floats a node. One pass is enough because ReadNodes
// put parents before children, so the parent's matrix is final when it is used. With the parent at
// (100, 0, 0) and no turn or scale, a child at (0, 0, 50) lands at (100, 0, 50).
void VModelFile::ComputePlacements(const std::vector<cNodePose>& poses, std::vector<float>& placements) const
{
    placements.resize(mNodes.size() * 16);
    for (size_t i = 0; i < mNodes.size() && i < poses.size(); ++i)
    {
        float local[16];
        ComposeMatrix(poses[i], local);
        const int parent = mNodes[i].mParent;
        if (parent >= 0)
            MultiplyMatrices(&placements[static_cast<size_t>(parent) * 16], local, &placements[i * 16]);
        else
            memcpy(&placements[i * 16], local, sizeof(local));
    }
}

#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The one way the engine parses its JSON files (scenes, model tables, side files): the nesting
// is checked first, so a hostile file never reaches code that copies or walks it recursively.
// Platform code only; game code sees the results, never the JSON.
class VJsonFile
{
public:
    // Deeper than any file of ours; deep enough to keep recursive walks far from the stack's end.
    static constexpr int MAX_DEPTH = 64;

    // False with `error` saying what is wrong, for the caller to prefix with the file's name: a
    // value nested past MAX_DEPTH (with its path, e.g. "/entities/3/children/0"), or text that
    // is not JSON.
    [[nodiscard]] static bool Parse(const char* text, size_t byteCount, nlohmann::json& out, std::string& error);
    // The same, keeping the order of each object's fields.
    [[nodiscard]] static bool Parse(const char* text, size_t byteCount, nlohmann::ordered_json& out,
        std::string& error);

    // The nesting check alone, for text read by another parser (a glTF file's JSON): one pass over
    // the bytes, in fixed memory whatever the depth. False with `error` as Parse gives it.
    [[nodiscard]] static bool CheckDepth(const char* text, size_t byteCount, std::string& error);

    // An array of exactly `count` finite numbers, each within +-limit, into `out` as floats;
    // false (with `out` partly written) for anything else.
    [[nodiscard]] static bool ReadNumbers(const nlohmann::json& value, size_t count, double limit, float* out);
};

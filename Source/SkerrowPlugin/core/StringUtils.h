#pragma once

class VString;

// Text helpers shared by every subsystem. The fixed-buffer ones take the buffer by
// array reference, so a caller cannot hand them less room than they write into.

VString& StringAppend(VString& text, const char* tail);   // null tail appends nothing

// printf into a 256-byte buffer, at most 254 characters and the NUL. False when the
// text was cut (or the format failed, which leaves the buffer empty).
bool FormatString256(char (&buffer)[256], const char* format, ...) __attribute__((format(printf, 2, 3)));

VString FormatInt(int value);

// The path up to its first '.' followed by the suffix ("a\\tank.Model" + "_fix.Model").
// False, leaving the result alone, when that would pass maxChars characters.
bool ReplaceFromFirstDot(const char* path, const char* suffix, int maxChars, VString& result);

// Reads a leading decimal number the way "%d" does: false only for null, empty or blank
// text; otherwise true, and `out` (when given) gets the number, or 0 when the text does not
// start with one. Numbers beyond the int range are clamped to it.
bool ParseIntStrict(const char* text, int* out);
// The same with a float number ("%f" syntax: decimals, exponent, inf, nan).
bool ParseFloatStrict(const char* text, float* out);

// Appends to the text already in a 512-byte buffer; false when the tail was cut to fit.
bool FixedPath512_Append(char (&buffer)[512], const char* tail);

// The first min(count, length of source) characters of source, terminated; at most 255
// fit, false when the prefix was cut. Null source copies nothing.
bool CopyStringPrefix256(char (&buffer)[256], const char* source, int count);

// A resource file name without one leading '\' or '/'; a name opening with two backslashes
// (a network path) is kept whole; null stays null. Points into the given text.
const char* GetResourceFileNameNoSlash(const char* resourceFileName);

// Puts the text on the system clipboard; null puts the empty text.
void CopyToClipboard(const char* text);

// Text and number helpers of every window and message: blank filling, bracket and article
// handling in finding texts, the normalisation before keyword searches, and the program's own
// number formats (truncation, trimmed zeros, repaired 999 and 000 runs) that decide what the
// user sees. Text routines work in place on zero-terminated single-byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorad {

// --- text routines ---

// n blanks and a terminating zero.
void blanks(char* buffer, int n);
// Appends n blanks to the text.
void appendBlanks(char* buffer, int n);
// Deletes every "[" and "]".
void removeBrackets(char* text);
// Deletes every part from "[" up to and including the next "]" (to the end when none follows).
void removeBracketed(char* text);
// "A".."Z" become lower case and "_" a blank.
void lowerCaseText(char* text);
// The first n characters of both, after lowerCaseText, are equal. The inputs are not changed.
bool equalIgnoringCase(const char* a, const char* b, int n);
void underscoresToBlanks(char* text);
// Skipping a leading "[", removes a leading "a ", "an " or "the ".
void stripArticle(char* text);
// Lower case; ".()*#!%:&,?", tab and line feed become blanks; leading, repeated and trailing
// blanks are removed. Returns the length minus 1.
int normaliseForSearch(char* text);
// When the insert is not empty and the text holds "=", the text from the first "=" on becomes
// the insert followed by the text from three characters after the "=" (the "===" placeholder).
// The result is cut to capacity - 1 characters.
void replaceAfterEquals(char* text, const char* insert, std::size_t capacity);
void replaceAfterEquals(std::string& text, std::string_view insert);

bool bytesEqual(const void* a, const void* b, int n);
bool bytesDiffer(const void* a, const void* b, int n);
// The difference of the first differing unsigned bytes; 0 when the n bytes are equal.
int compareBytes(const void* a, const void* b, int n);

// --- number routines ---
// Buffers hold at least 64 bytes plus the digits asked for; the std::string forms have no limit.

// "%li".
void formatInteger(long value, char* buffer);
// "%li" cut to at most width characters.
void formatIntegerWidth(char* buffer, long value, int width);
// The n bytes as decimal numbers joined by ".".
void formatCodeEntry(char* buffer, const std::uint8_t* bytes, int n);

// The integer part (truncated towards zero) and, when digits is not 0, "." and that many
// decimals by repeated multiplication by 10 and truncation: no rounding.
void formatFixed(char* buffer, double x, int digits);
std::string formatFixed(double x, int digits);

// formatFixed with 10 decimals, trailing zeros trimmed and rounding runs of 9s and 0s repaired,
// then cut to at most the given decimals.
void formatTrimmed(char* buffer, double x, int decimals);
std::string formatTrimmed(double x, int decimals);

// "%3.*f" with the runs repaired, kept to at most three significant digits; "0.0" when no
// significant digit is left.
void formatSignificant(char* buffer, double x, int precision);
std::string formatSignificant(double x, int precision);

// x truncated towards zero and kept within [lowest, highest]; not-a-number gives lowest. The
// one safe way from a float of the tables to an integer shown: a plain conversion of a value out
// of the integer's range is undefined.
long truncatedWithin(double x, long lowest, long highest);

// A number the user typed (a case file, an edit box): the whole text, blanks around it aside, read
// as a decimal number that a float holds as a finite value. False, and value left as it was, for
// anything else: no typed number may become infinity or not-a-number.
bool readTypedNumber(std::string_view text, float& value);

// Reads digits, an optional "." and further digits; result = integer part + decimals / 10 per
// digit (0 when no digit). Returns the length of what follows the number.
int parseNumber(const char* text, double& result);

}  // namespace zorad

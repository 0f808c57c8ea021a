// The ICD9 codes of a frame: FICD9.EQU maps frame keys to ICD9 codes, ICD9.KEY maps each code
// to the offset of its description in ICD9.TEX, all in the ICD9 folder. The lookup gives the
// list the ICD9 window shows and prints; the window itself belongs to the screen.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace zorad {

struct CaseContext;

namespace icd9file {
constexpr const char* equivalences = "FICD9.EQU";
constexpr const char* keys = "ICD9.KEY";
constexpr const char* texts = "ICD9.TEX";
}  // namespace icd9file

constexpr int kIcd9RecordBytes = 10;
constexpr int kIcd9DescriptionBytes = 200;
constexpr const char* kIcd9TextUnavailable = "(text unavailable)";
constexpr const char* kIcd9NoEquivalent = "No ICD9 equivalent for this frame was found in the table.";
constexpr const char* kIcd9NoEquivalenceFile = "Can't find 'fICD9.equ' file.";
constexpr const char* kIcd9NoKeyFile = "Can't find 'ICD9key' file.";
constexpr const char* kIcd9Caption = "ZORAD/ICD9 Equivalency";
constexpr const char* kIcd9Heading = "ICD9 Code(s) for";

// Three signed numbers, compared number by number.
struct Icd9Code {
  std::int16_t a = 0, b = 0, c = 0;
  auto operator<=>(const Icd9Code&) const = default;
};

// "250.1  " for (250, 1, 0), "250.12" for (250, 1, 2).
std::string formatIcd9Code(const Icd9Code& code);

struct Icd9Item {
  Icd9Code code;
  std::int32_t offset = -1;  // into ICD9.TEX; -1 when the code has no description
  std::string description;   // empty when unavailable
};

struct Icd9List {
  std::string frameText;  // the first 64 characters of the frame's text
  std::vector<Icd9Item> items;  // in code order
};

enum class Icd9Lookup {
  notShown,      // no equivalence file: the caller shows the disease profile instead
  noEquivalent,  // the message was shown; nothing to list
  found,
};

// Looks the frame (by its code index) up: the equivalence records of its key, sorted by code,
// each with its description. The failures show their messages.
Icd9Lookup lookUpIcd9(CaseContext& s, std::int16_t frameCodeIndex, Icd9List& out);

// showIcd9: only while the ICD9 command is pending or Alt is held; false when nothing was shown
// (the caller shows the disease profile). A found list is left in out for the ICD9 window.
bool showIcd9(CaseContext& s, std::int16_t frameCodeIndex, bool commandPending, Icd9List& out);

// The printed list: the frame's text, then each code, three blanks and its description.
std::vector<std::string> icd9PrintLines(const Icd9List& list);

// Prints those lines as plain lines, paginated; a cut line gives no warning.
void printIcd9List(CaseContext& s, const Icd9List& list);

}  // namespace zorad

// The display texts of the codes: dtxtindx.zrd (one offset per code) and dtxt.zrd (terminated
// texts, held in up to five pages cut at text terminators), loaded on first use and sharing
// memory with the keyword dictionary: loading either releases the other.
#pragma once

#include <cstdint>
#include <string>

#include "kb/knowledge_base.h"

namespace zorad {

struct KbContext;

constexpr int kDescriptionPages = 5;
constexpr std::uint32_t kDescriptionPageSize = 64000;
constexpr std::uint8_t kTextTerminator = 28;

struct Descriptions {
  KbTable index;  // dtxtindx.zrd: one s32 offset per code index; null data: not loaded
  struct Page {
    std::int32_t start = 0;         // offset of the page's first byte in dtxt.zrd
    std::uint8_t* block = nullptr;  // null: page not in use
    std::uint32_t size = 0;
  };
  Page pages[kDescriptionPages];
  bool loaded() const { return index.loaded(); }
  // The texts and the keyword dictionary never share memory: the dictionary's owner leaves here
  // what frees it, and loading the texts calls it first.
  void (*freeKeywords)(KbContext&) = nullptr;
};

// Frees the keyword dictionary, then loads the index and the pages. False after message 518,
// 519 or 520 (or a failed index load or allocation); the texts then stay not loaded.
bool loadDescriptions(KbContext& s);
void freeDescriptions(KbContext& s);

// The text of a code, translated, underscores as blanks, at most maxLength characters and a
// terminating zero (the buffer holds maxLength + 1 bytes). Returns the length written. A code
// outside the index, or an offset outside dtxt.zrd, reads as the empty text.
int getDescription(KbContext& s, char* buffer, std::int16_t codeIndex, int maxLength);
std::string getDescription(KbContext& s, std::int16_t codeIndex, int maxLength = 255);

// The same for a raw offset into dtxt.zrd, without the underscore step; a negative maxLength
// counts as its absolute value.
int readDescriptionAt(KbContext& s, char* buffer, std::int32_t offset, int maxLength);

// The code's offset, loading the texts first; -1 when they cannot be loaded or the code lies
// outside the index.
std::int32_t descriptionOffset(KbContext& s, std::int16_t codeIndex);

}  // namespace zorad

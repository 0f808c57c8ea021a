// The display texts of the codes: dtxtindx.zrd (one offset per code) and dtxt.zrd (terminated
// texts, held in up to five pages), loaded on first use and sharing memory with the keyword
// dictionary: loading either releases the other.
#pragma once

#include <cstdint>

namespace zorad {

struct Session;

struct Descriptions {
  std::uint8_t* index = nullptr;  // null: not loaded
  std::uint32_t indexSize = 0;
  struct Page {
    std::int32_t start = 0;
    std::uint8_t* block = nullptr;
    std::uint32_t size = 0;
  };
  Page pages[5];
  bool loaded() const { return index != nullptr; }
};

bool loadDescriptions(Session& s);
void freeDescriptions(Session& s);

// The text of a code, translated, underscores as blanks, at most maxLength characters and a
// terminating zero (the buffer holds maxLength + 1 bytes). Returns the length written.
int getDescription(Session& s, char* buffer, std::int16_t codeIndex, int maxLength);

// The same for a raw offset into dtxt.zrd, without the underscore step.
int readDescriptionAt(Session& s, char* buffer, std::int32_t offset, int maxLength);

// The code's offset, loading the texts first; -1 when they cannot be loaded.
std::int32_t descriptionOffset(Session& s, std::int16_t codeIndex);

}  // namespace zorad

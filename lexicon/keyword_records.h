// The byte layout of kwKey.zrd and kwtxt.zrd, shared by the dictionary's reader and its writer so
// both agree on every byte. kwKey.zrd is 27 blocks of 18-byte records; record 0 of a block is a
// header holding the block's record count, the rest are keys in ascending byte order.
#pragma once

#include <cstdint>

namespace zorad::kwrec {

constexpr int kBlockCount = 27;     // 'a' to 'z', then every other first character
constexpr int kOtherBlock = 26;

constexpr int kRecordSize = 18;
constexpr int keyText = 0;          // 10 bytes, at most 9 characters and a NUL
constexpr int keyTextSize = 10;
constexpr int kMaxKeyLength = 9;
constexpr int firstHit = 10;        // u16, entry position in kwtxt.zrd
constexpr int secondWord = 12;      // u16, not used
constexpr int lexiconMask = 14;     // u8
constexpr int hitCount = 16;        // s16; in a block header, the block's record count N

constexpr int kHitEntrySize = 2;    // kwtxt.zrd: signed 16-bit code indexes
constexpr std::int32_t kMaxHitEntries = 32767;  // positions are 16-bit; the file stays below 64 KB

// The block a key or a word belongs to, by its first character.
constexpr int blockOf(unsigned char first) {
  return first >= 'a' && first <= 'z' ? first - 'a' : kOtherBlock;
}

}  // namespace zorad::kwrec

// Explicit little-endian reads and writes of the knowledge-base and case-file records, so that
// the byte layouts hold whatever the host's byte order and alignment.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace zorad::le {

inline std::uint8_t u8(const std::uint8_t* p) { return p[0]; }
inline std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }
inline std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t s32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }
inline float f32(const std::uint8_t* p) {
  std::uint32_t bits = u32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

inline void putU8(std::uint8_t* p, std::uint8_t v) { p[0] = v; }
inline void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putS16(std::uint8_t* p, std::int16_t v) { putU16(p, static_cast<std::uint16_t>(v)); }
inline void putU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void putS32(std::uint8_t* p, std::int32_t v) { putU32(p, static_cast<std::uint32_t>(v)); }
inline void putF32(std::uint8_t* p, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  putU32(p, bits);
}

// The same appended to a growing byte buffer.
inline void appendS16(std::vector<std::uint8_t>& b, std::int16_t v) {
  b.resize(b.size() + 2);
  putS16(b.data() + b.size() - 2, v);
}
inline void appendS32(std::vector<std::uint8_t>& b, std::int32_t v) {
  b.resize(b.size() + 4);
  putS32(b.data() + b.size() - 4, v);
}
inline void appendF32(std::vector<std::uint8_t>& b, float v) {
  b.resize(b.size() + 4);
  putF32(b.data() + b.size() - 4, v);
}

}  // namespace zorad::le

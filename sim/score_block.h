// The score block: the 58-byte accumulator of a simulation's scores, kept in its saved little-
// endian layout so that the simulation file's records carry it byte for byte.
//   0 all requests, 10 history, 20 physical exam, 30 tests: float average, float total, word count
//   40 hypothesis scores: float average, float total, word count
//   50 s32 closeness of the best hypothesis x 10000; 54 two words kept as read from a file.
#pragma once

#include <array>
#include <cstdint>

#include "kb/le_bytes.h"

namespace zorad {

enum class ScoreSeries : int { requests = 0, history = 10, physicalExam = 20, tests = 30, hypothesis = 40 };

struct ScoreBlock {
  static constexpr int kSize = 58;
  std::array<std::uint8_t, kSize> bytes{};

  float average(ScoreSeries s) const { return le::f32(at(s)); }
  float total(ScoreSeries s) const { return le::f32(at(s) + 4); }
  int count(ScoreSeries s) const { return le::u16(at(s) + 8); }
  void setAverage(ScoreSeries s, float v) { le::putF32(at(s), v); }
  void setTotal(ScoreSeries s, float v) { le::putF32(at(s) + 4, v); }
  void setCount(ScoreSeries s, int v) { le::putU16(at(s) + 8, static_cast<std::uint16_t>(v)); }

  std::int32_t closeness() const { return le::s32(bytes.data() + 50); }
  void setCloseness(std::int32_t v) { le::putS32(bytes.data() + 50, v); }

  // total += v, count + 1, average = total / count.
  void add(ScoreSeries s, float v) {
    const float t = total(s) + v;
    const int n = count(s) + 1;
    setTotal(s, t);
    setCount(s, n);
    setAverage(s, t / static_cast<float>(n));
  }
  void clear() { bytes.fill(0); }
  std::uint8_t* data() { return bytes.data(); }
  const std::uint8_t* data() const { return bytes.data(); }

private:
  const std::uint8_t* at(ScoreSeries s) const { return bytes.data() + static_cast<int>(s); }
  std::uint8_t* at(ScoreSeries s) { return bytes.data() + static_cast<int>(s); }
};

}  // namespace zorad

// The program's only random source: a uniform generator of 15-bit integers, and the two draws
// every chance of the simulation and the hints goes through. Each draw passes a percent step
// (k = r * 100 / 32768), so a draw takes one of 100 values. Seeded from the clock unless a test
// seeds it or scripts the percent steps of the next draws.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

namespace zorad {

struct KbContext;

class RandomSource {
public:
  static constexpr int kRange = 32768;  // r lies in 0 .. 32767

  RandomSource();  // seeded from the clock
  explicit RandomSource(std::uint32_t seed) { reseed(seed); }

  void reseed(std::uint32_t seed);
  // The next 15-bit integer.
  int next();
  // The percent step of the next draw, 0 .. 99: a scripted one first, else from next().
  int nextPercent();
  // k = r * 100 / 32768.
  static int percentOf(int r) { return r * 100 / kRange; }

  // The next draws take these percent steps (each 0 .. 99), in order, before the generator
  // resumes.
  void script(std::initializer_list<int> percents);
  void clearScript() { script_.clear(); }
  std::size_t scriptedLeft() const { return script_.size(); }
  // Draws taken so far (scripted ones included).
  long drawCount() const { return draws_; }

private:
  std::mt19937 engine_;
  std::deque<int> script_;
  long draws_ = 0;
};

// a + (b - a) * k / 100: b itself is never reached.
double randomReal(RandomSource& random, double a, double b);
// The same truncated toward zero: a .. b - 1 when b - a <= 100, else every (b - a) / 100-th value.
long randomInteger(RandomSource& random, long a, long b);

// The same on the session's source.
double randomReal(KbContext& s, double a, double b);
long randomInteger(KbContext& s, long a, long b);

}  // namespace zorad

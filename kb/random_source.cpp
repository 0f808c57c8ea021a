// The random source and its two draws.
#include "kb/random_source.h"

#include <algorithm>
#include <chrono>

#include "kb/kb_context.h"

namespace zorad {

RandomSource::RandomSource() {
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  reseed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

void RandomSource::reseed(std::uint32_t seed) { engine_.seed(seed); }

int RandomSource::next() { return static_cast<int>(engine_() >> 17); }  // the top 15 bits

int RandomSource::nextPercent() {
  ++draws_;
  if (!script_.empty()) {
    const int k = std::clamp(script_.front(), 0, 99);
    script_.pop_front();
    return k;
  }
  return percentOf(next());
}

void RandomSource::script(std::initializer_list<int> percents) {
  script_.insert(script_.end(), percents.begin(), percents.end());
}

double randomReal(RandomSource& random, double a, double b) { return a + (b - a) * random.nextPercent() / 100.0; }

long randomInteger(RandomSource& random, long a, long b) {
  // Integer arithmetic, so that exact hundredths truncate exactly (C++ division truncates
  // toward zero).
  const long long k = random.nextPercent();
  return static_cast<long>((100LL * a + (static_cast<long long>(b) - a) * k) / 100);
}

double randomReal(KbContext& s, double a, double b) { return randomReal(s.random, a, b); }
long randomInteger(KbContext& s, long a, long b) { return randomInteger(s.random, a, b); }

}  // namespace zorad

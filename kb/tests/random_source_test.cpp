// The random source: the percent step every draw goes through, the values the two draws can
// take, and the scripting and seeding tests rely on.
#include "kb/random_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/session.h"
#include "tests/support/fake_ui.h"

namespace zorad {
namespace {

// Pins down the arithmetic of random draws. A 15-bit integer from next is cut to a percent step k
// from 0 to 99, and randomInteger and randomReal place k hundredths of the width above the lower
// bound, the integer form dropping the fraction. Scripted steps take the place of generated ones,
// which lets the later tests check exact results, and each session carries its own source.
TEST(RandomSource, PercentStepOfFifteenBitIntegers) {
  struct Case {
    int r, k;
  } cases[] = {{0, 0}, {327, 0}, {328, 1}, {16384, 50}, {32767, 99}};
  // The step is r * 100 / 32768 rounded down: 327 gives 0.998, so 0, and 328 gives 1.001, so 1.
  for (const Case& c : cases) EXPECT_EQ(RandomSource::percentOf(c.r), c.k) << c.r;

  RandomSource random(7);
  for (int i = 0; i < 5000; ++i) {
    const int r = random.next();
    ASSERT_GE(r, 0);
    ASSERT_LT(r, RandomSource::kRange);
  }
}

TEST(RandomSource, DrawsTakeOneOfAHundredValues) {
  // The fixed seed makes the run repeatable, and 20000 rounds are ample for all hundred steps to
  // turn up.
  RandomSource random(12345);
  std::set<long> wide, narrow, negative;
  std::set<double> reals;
  for (int i = 0; i < 20000; ++i) {
    wide.insert(randomInteger(random, 0, 1000));
    narrow.insert(randomInteger(random, 17, 70));
    negative.insert(randomInteger(random, -5, 5));
    reals.insert(randomReal(random, 5, 15));
  }
  std::set<long> tens;
  for (long v = 0; v <= 990; v += 10) tens.insert(v);
  EXPECT_EQ(wide, tens) << "randomInteger (0, 1000): multiples of 10 from 0 to 990";
  // The width 53 moves 0.53 per step, less than 1, so no integer from 17 to 69 is skipped. Step 99
  // gives 17 + 52.47, cut to 69.
  EXPECT_EQ(narrow.size(), 53u);
  EXPECT_EQ(*narrow.begin(), 17);
  EXPECT_EQ(*narrow.rbegin(), 69) << "b itself is never drawn";
  EXPECT_EQ(*negative.begin(), -5);
  EXPECT_EQ(*negative.rbegin(), 4);
  EXPECT_EQ(reals.size(), 100u);
  EXPECT_DOUBLE_EQ(*reals.begin(), 5.0);
  EXPECT_DOUBLE_EQ(*reals.rbegin(), 14.9);
  for (double v : reals) EXPECT_NEAR(v * 10, std::round(v * 10), 1e-9) << "steps of 0.1";
}

TEST(RandomSource, ScriptedPercentsDecideTheDraws) {
  RandomSource random(1);
  struct Case {
    int k;
    long a, b, integer;
    double real;
  } cases[] = {
      {0, 0, 1000, 0, 0.0},      {99, 0, 1000, 990, 990.0}, {50, 17, 70, 43, 43.5},
      {5, -5, 5, -4, -4.5},      // truncated toward zero
      {99, -5, 5, 4, 4.9},       {33, 0, 3, 0, 0.99},
  };
  for (const Case& c : cases) {
    // One step for each of the two draws below, so both work from the same k.
    random.script({c.k, c.k});
    EXPECT_EQ(randomInteger(random, c.a, c.b), c.integer) << c.k << " " << c.a << ".." << c.b;
    EXPECT_DOUBLE_EQ(randomReal(random, c.a, c.b), c.real) << c.k << " " << c.a << ".." << c.b;
  }
  EXPECT_EQ(random.scriptedLeft(), 0u);
  // Scripted draws count as well: 6 cases with 2 draws each.
  EXPECT_EQ(random.drawCount(), 12);
}

TEST(RandomSource, ProbabilitiesOnAScaleOf1000) {
  // An event of probability q happens when q * 1000 >= randomInteger (0, 1000).
  RandomSource random(1);
  auto happens = [&](float q) { return q * 1000 >= randomInteger(random, 0, 1000); };
  int zeroHappened = 0, nearlyCertain = 0;
  for (int k = 0; k < 100; ++k) {
    random.script({k, k});
    zeroHappened += happens(0.0f);
    // The largest draw is 990, which equals 0.99 * 1000, so the >= is what makes this event
    // certain.
    nearlyCertain += happens(0.99f);
  }
  EXPECT_EQ(zeroHappened, 1) << "probability 0 still happens on the draw 0";
  EXPECT_EQ(nearlyCertain, 100) << "probability 0.99 always happens";
}

TEST(RandomSource, SeedsRepeatAndSessionsOwnTheirSource) {
  RandomSource a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    const int x = a.next();
    EXPECT_EQ(x, b.next());
    // |= doesn't short-circuit, so c advances on every round and stays in step with a and b.
    differs |= x != c.next();
  }
  EXPECT_TRUE(differs);

  test::FakeUi ui;
  // startUp is never called, so the directory need not exist.
  Session one(ui, "/nonexistent"), two(ui, "/nonexistent");
  one.random.script({42});
  EXPECT_EQ(randomInteger(one, 0, 100), 42);
  EXPECT_EQ(two.random.drawCount(), 0) << "each session has its own source";
  EXPECT_EQ(one.random.drawCount(), 1);
}

}  // namespace
}  // namespace zorad

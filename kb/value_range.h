// The readers of the normal range a numeric finding's description carries: the condition test
// that decides whether an entered value is abnormal, and the range reader that gives the
// decimals a value is shown with and draws values inside the range. Each comes in a form that
// reads the description through getDescription and one that takes the text itself.
#pragma once

#include <cstdint>
#include <string_view>

namespace zorad {

struct KbContext;
class RandomSource;

namespace valuerange {
constexpr int kNoPlaceholder = -1;  // parseValueRange: the text holds no "==="
constexpr int kDuration = -2;       // parseValueRange: a duration, shown as a whole number
}  // namespace valuerange

// 1 when x satisfies the condition in the last "(" of the text not followed by "s" (">", "<",
// ">=", "<=", the single characters 242 and 243, or a range a-b), 0 when it does not (the
// value is abnormal), -1 when the parentheses hold no operator, no range or no first number.
// Without any such "(" the condition is x <= 0.
int valueConditionTest(std::string_view description, float x);
int valueConditionTest(KbContext& s, std::int16_t codeIndex, float x);

// Reads the range after the "===" placeholder ("(<=0.0)" when no "(" follows it). A one-sided
// range gives a value 10 to 20 % beyond its bound; a range a-b gives width b - a and a value
// between its ends moved 20 % of the width inward (their midpoint with the flag set). Returns
// the larger count of decimals of the numbers read, kDuration while a simulation runs and the
// placeholder is followed by a unit of time (value and width are still set), or
// kNoPlaceholder (value and width untouched).
int parseValueRange(std::string_view description, RandomSource& random, float& value, float& width,
                    bool midpoint, bool simulationRunning);
int parseValueRange(KbContext& s, std::int16_t codeIndex, float& value, float& width, bool midpoint,
                    bool simulationRunning);

}  // namespace zorad

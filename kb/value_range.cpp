// The range readers. Both scan one parenthesised part of the description: an operator before
// the first number, the first number, and after a "-" the second; a "/" after the second
// number ends the part (blood pressures are written 120-140/80-90).
#include "kb/value_range.h"

#include <algorithm>
#include <string>

#include "kb/descriptions.h"
#include "kb/format.h"
#include "kb/kb_context.h"
#include "kb/random_source.h"

namespace zorad {
namespace {

enum class Op { none, above, below, atLeast, atMost };

constexpr unsigned char kAtLeastChar = 242;
constexpr unsigned char kAtMostChar = 243;
constexpr unsigned char kFileAtMostChar = 178;  // the text file's own "<="

struct Number {
  std::string text;  // digits and "."
  bool closed = false;
  bool present() const { return text.find_first_of("0123456789") != std::string::npos; }
  float value() const {
    double v = 0;
    parseNumber(text.c_str(), v);
    return static_cast<float>(v);
  }
  int decimals() const {
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos) return 0;
    std::size_t n = 0;
    for (std::size_t i = dot + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++n;
    return static_cast<int>(n);
  }
};

struct RangeText {
  Op op = Op::none;
  Number first, second;
  bool range() const { return second.present(); }
};

// Scans from the character after "(" up to ")" or the end of the text.
RangeText scanRange(std::string_view text) {
  RangeText r;
  Number* current = &r.first;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ')') break;
    if ((c >= '0' && c <= '9') || c == '.') {
      if (!current->closed) current->text += static_cast<char>(c);
      continue;
    }
    if (!current->text.empty()) current->closed = true;  // later digits belong to no number
    if (c == '-') {
      if (current == &r.first && r.first.present()) current = &r.second;
    } else if (c == '/') {
      if (current == &r.second && r.second.present()) break;
    } else if (!r.first.present() && r.op == Op::none) {
      const bool orEqual = i + 1 < text.size() && text[i + 1] == '=';
      if (c == '>') r.op = orEqual ? Op::atLeast : Op::above;
      else if (c == '<') r.op = orEqual ? Op::atMost : Op::below;
      else if (c == kAtLeastChar) r.op = Op::atLeast;
      else if (c == kAtMostChar || c == kFileAtMostChar) r.op = Op::atMost;
      if (orEqual && r.op != Op::none) ++i;
    }
  }
  return r;
}

std::string description(KbContext& s, std::int16_t codeIndex) { return getDescription(s, codeIndex, 255); }

bool startsWithUnitOfTime(std::string_view text) {
  for (std::string_view unit : {"minute", "hour", "day", "week", "month", "year"})
    if (text.substr(0, unit.size()) == unit) return true;
  return false;
}

}  // namespace

int valueConditionTest(std::string_view text, float x) {
  std::size_t open = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '(' && (i + 1 >= text.size() || text[i + 1] != 's')) open = i;
  if (open == std::string_view::npos) return x <= 0 ? 1 : 0;

  const RangeText r = scanRange(text.substr(open + 1));
  if (!r.first.present()) return -1;
  const float a = r.first.value();
  switch (r.op) {
    case Op::above: return x > a ? 1 : 0;
    case Op::below: return x < a ? 1 : 0;
    case Op::atLeast: return x >= a ? 1 : 0;
    case Op::atMost: return x <= a ? 1 : 0;
    case Op::none: break;
  }
  if (!r.range()) return -1;
  const float b = r.second.value();
  return a <= x && x <= b ? 1 : 0;
}

int valueConditionTest(KbContext& s, std::int16_t codeIndex, float x) {
  return valueConditionTest(description(s, codeIndex), x);
}

int parseValueRange(std::string_view text, RandomSource& random, float& value, float& width, bool midpoint,
                    bool simulationRunning) {
  const std::size_t placeholder = text.find("===");
  if (placeholder == std::string_view::npos) return valuerange::kNoPlaceholder;
  const std::string_view after = text.substr(placeholder + 3);
  const bool duration = simulationRunning && after.size() > 1 && startsWithUnitOfTime(after.substr(1));

  const std::size_t open = after.find('(');
  const RangeText r = scanRange(open == std::string_view::npos ? std::string_view("<=0.0)") : after.substr(open + 1));
  const double a = r.first.value();
  const int decimals = std::max(r.first.decimals(), r.second.decimals());

  double v = a, w = 0;
  if (r.op == Op::above || r.op == Op::atLeast) {
    v = a + randomReal(random, 0.1 * a, 0.2 * a);
  } else if (r.op == Op::below || r.op == Op::atMost) {
    v = a - randomReal(random, 0.1 * a, 0.2 * a);
  } else if (r.range()) {
    double low = a, high = r.second.value();
    if (low > high) std::swap(low, high);
    w = high - low;
    const double from = low + 0.2 * w, to = high - 0.2 * w;
    v = midpoint ? (from + to) / 2 : randomReal(random, from, to);
  }
  value = static_cast<float>(v);
  width = static_cast<float>(w);
  return duration ? valuerange::kDuration : decimals;
}

int parseValueRange(KbContext& s, std::int16_t codeIndex, float& value, float& width, bool midpoint,
                    bool simulationRunning) {
  return parseValueRange(description(s, codeIndex), s.random, value, width, midpoint, simulationRunning);
}

}  // namespace zorad

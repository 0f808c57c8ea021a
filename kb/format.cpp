// The text and number helpers. The number formats work on the decimal text of a value: single
// precision values carry digits beyond their precision (0.1 is 0.1000000015, 0.7 is
// 0.6999999881), and the repair of 999 and 000 runs turns them back into what was meant.
#include "kb/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

namespace zorad {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void copyOut(char* buffer, const std::string& text) { std::memcpy(buffer, text.c_str(), text.size() + 1); }

// Adds one to the magnitude of an integer text ("99" -> "100", "-3" -> "-4"), keeping any sign
// or padding before the digits.
std::string incrementInteger(std::string text) {
  std::size_t i = text.size();
  while (i > 0 && isDigit(text[i - 1])) {
    if (text[i - 1] != '9') {
      ++text[i - 1];
      return text;
    }
    text[i - 1] = '0';
    --i;
  }
  text.insert(i, 1, '1');
  return text;
}

// Trailing zeros and a bare "." go; then the runs of 9s and 0s that single precision leaves.
void repairRuns(std::string& t) {
  const std::size_t dot = t.find('.');
  if (dot == std::string::npos) return;
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') {
    t.pop_back();
    return;
  }
  const std::size_t first = dot + 1;
  const long count = static_cast<long>(t.size() - first);
  bool nonzeroSeen = false;
  for (long j = 0; j <= count - 4; ++j) {
    const std::size_t at = first + static_cast<std::size_t>(j);
    if (t.compare(at, 3, "999") == 0) {
      if (j == 0) {
        t = incrementInteger(t.substr(0, dot));
        return;
      }
      const char before = t[at - 1];
      if (before >= '0' && before <= '8') {
        t[at - 1] = static_cast<char>(before + 1);
        t.resize(at);
        break;
      }
    }
    if (nonzeroSeen && t.compare(at, 3, "000") == 0) {
      t.resize(at);
      break;
    }
    if (t[at] != '0') nonzeroSeen = true;
  }
  // A trailing run of 9s rounds the digit before it, and again while the rounded digit is a 9,
  // but never the first decimal: 0.1289 shows as 0.13, 0.39 and 0.999 stay.
  while (t.back() == '9') {
    std::size_t end = t.size();
    while (end > first && t[end - 1] == '9') --end;
    if (end <= first + 1 || t[end - 1] > '8') break;
    ++t[end - 1];
    t.resize(end);
  }
}

// At most the given number of decimals; no bare "." is left.
void cutDecimals(std::string& t, int decimals) {
  const std::size_t dot = t.find('.');
  if (dot == std::string::npos) return;
  if (decimals <= 0) {
    t.resize(dot);
  } else if (t.size() > dot + 1 + static_cast<std::size_t>(decimals)) {
    t.resize(dot + 1 + static_cast<std::size_t>(decimals));
  }
}

// Keeps three significant digits: further integer digits become "0", further decimals go.
// Returns the number of significant digits kept.
int keepThreeSignificant(std::string& t) {
  int significant = 0;
  bool inDecimals = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.') {
      if (significant >= 3) {
        t.resize(i);
        break;
      }
      inDecimals = true;
      continue;
    }
    if (!isDigit(c)) continue;
    if (significant == 0 && c == '0') continue;
    if (significant < 3) {
      ++significant;
    } else if (inDecimals) {
      t.resize(i);
      break;
    } else {
      t[i] = '0';
    }
  }
  return significant;
}

}  // namespace

// --- text routines ---

void blanks(char* buffer, int n) {
  int i = 0;
  for (; i < n; ++i) buffer[i] = ' ';
  buffer[i] = 0;
}

void appendBlanks(char* buffer, int n) { blanks(buffer + std::strlen(buffer), n); }

void removeBrackets(char* text) {
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (*in != '[' && *in != ']') *out++ = *in;
  *out = 0;
}

void removeBracketed(char* text) {
  char* out = text;
  bool inside = false;
  for (const char* in = text; *in; ++in) {
    if (inside) {
      if (*in == ']') inside = false;
    } else if (*in == '[') {
      inside = true;
    } else {
      *out++ = *in;
    }
  }
  *out = 0;
}

void lowerCaseText(char* text) {
  for (char* p = text; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    else if (*p == '_') *p = ' ';
  }
}

bool equalIgnoringCase(const char* a, const char* b, int n) {
  auto lower = [](char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c == '_' ? ' ' : c;
  };
  for (int i = 0; i < n; ++i) {
    const char x = lower(a[i]), y = lower(b[i]);
    if (x != y) return false;
    if (x == 0) break;
  }
  return true;
}

void underscoresToBlanks(char* text) {
  for (char* p = text; *p; ++p)
    if (*p == '_') *p = ' ';
}

void stripArticle(char* text) {
  char* start = text[0] == '[' ? text + 1 : text;
  for (const char* article : {"a ", "an ", "the "}) {
    const std::size_t length = std::strlen(article);
    if (std::strncmp(start, article, length) == 0) {
      std::memmove(start, start + length, std::strlen(start + length) + 1);
      return;
    }
  }
}

int normaliseForSearch(char* text) {
  static constexpr const char* kToBlank = ".()*#!%:&,?\t\n";
  char* out = text;
  for (const char* in = text; *in; ++in) {
    char c = *in;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    else if (std::strchr(kToBlank, c)) c = ' ';
    if (c == ' ' && (out == text || out[-1] == ' ')) continue;
    *out++ = c;
  }
  while (out > text && out[-1] == ' ') --out;
  *out = 0;
  return static_cast<int>(out - text) - 1;
}

void replaceAfterEquals(std::string& text, std::string_view insert) {
  if (insert.empty()) return;
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) return;
  // A text ending within the three characters of the placeholder has nothing after it.
  const std::string tail = eq + 3 < text.size() ? text.substr(eq + 3) : std::string();
  text.resize(eq);
  text += insert;
  text += tail;
}

void replaceAfterEquals(char* text, const char* insert, std::size_t capacity) {
  if (capacity == 0) return;
  std::string t = text;
  replaceAfterEquals(t, insert);
  if (t.size() > capacity - 1) t.resize(capacity - 1);
  copyOut(text, t);
}

bool bytesEqual(const void* a, const void* b, int n) { return n <= 0 || std::memcmp(a, b, static_cast<std::size_t>(n)) == 0; }

bool bytesDiffer(const void* a, const void* b, int n) { return !bytesEqual(a, b, n); }

int compareBytes(const void* a, const void* b, int n) {
  const auto* x = static_cast<const std::uint8_t*>(a);
  const auto* y = static_cast<const std::uint8_t*>(b);
  for (int i = 0; i < n; ++i)
    if (x[i] != y[i]) return static_cast<int>(x[i]) - static_cast<int>(y[i]);
  return 0;
}

// --- number routines ---

void formatInteger(long value, char* buffer) { std::sprintf(buffer, "%li", value); }

void formatIntegerWidth(char* buffer, long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%li", value);
  const std::size_t keep = width <= 0 ? 0 : static_cast<std::size_t>(width);
  if (std::strlen(text) > keep) text[keep] = 0;
  std::strcpy(buffer, text);
}

void formatCodeEntry(char* buffer, const std::uint8_t* bytes, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += '.';
    text += std::to_string(bytes[i]).substr(0, 4);
  }
  copyOut(buffer, text);
}

std::string formatFixed(double x, int digits) {
  if (!std::isfinite(x)) x = 0;
  const double whole = std::trunc(x);
  // The integer part is written exactly, also beyond the range of a long; a negative value
  // keeps its sign when its integer part is 0 (-0.5 is not 0.5).
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", std::fabs(whole));
  std::string out = x < 0 ? "-" : "";
  out += text;
  if (digits != 0) {
    out += '.';
    double fraction = std::fabs(x - whole);
    for (int i = 0; i < digits; ++i) {
      fraction *= 10.0;
      int d = static_cast<int>(fraction);
      if (d > 9) d = 9;
      fraction -= d;
      out += static_cast<char>('0' + d);
    }
  }
  return out;
}

void formatFixed(char* buffer, double x, int digits) { copyOut(buffer, formatFixed(x, digits)); }

std::string formatTrimmed(double x, int decimals) {
  std::string t = formatFixed(x, 10);
  repairRuns(t);
  cutDecimals(t, decimals);
  if (t == "-0") t = "0";
  return t;
}

void formatTrimmed(char* buffer, double x, int decimals) { copyOut(buffer, formatTrimmed(x, decimals)); }

std::string formatSignificant(double x, int precision) {
  if (!std::isfinite(x)) x = 0;
  if (precision < 0) precision = 0;
  const int size = std::snprintf(nullptr, 0, "%*.*f", 3, precision, x);
  if (size <= 0) return "0";
  std::string t(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(t.data(), t.size(), "%*.*f", 3, precision, x);
  t.resize(static_cast<std::size_t>(size));

  const std::size_t dot = t.find('.');
  if (x > 1 && dot != std::string::npos && t.compare(dot + 1, 3, "999") == 0) t = incrementInteger(t.substr(0, dot));
  repairRuns(t);
  const int significant = keepThreeSignificant(t);
  if (significant == 0) return "0.0";
  if (t.back() == '.') t.pop_back();
  const std::size_t point = t.find('.');
  if (point != std::string::npos) {
    if (significant < 3 && t.size() == point + 2) t += '0';
    std::size_t zeros = 0;
    while (t.size() - zeros > point + 1 && t[t.size() - 1 - zeros] == '0') ++zeros;
    if (zeros >= 2) {
      t.resize(t.size() - zeros);
      if (t.back() == '.') t.pop_back();
    }
  }
  return t;
}

void formatSignificant(char* buffer, double x, int precision) { copyOut(buffer, formatSignificant(x, precision)); }

long truncatedWithin(double x, long lowest, long highest) {
  if (std::isnan(x) || x <= static_cast<double>(lowest)) return lowest;
  if (x >= static_cast<double>(highest)) return highest;
  return static_cast<long>(std::trunc(x));
}

bool readTypedNumber(std::string_view text, float& value) {
  const std::size_t a = text.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return false;
  const std::size_t b = text.find_last_not_of(" \t\r\n");
  std::string_view t = text.substr(a, b - a + 1);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  double d = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(d)) return false;
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  value = static_cast<float>(d);
  return std::isfinite(value);
}

int parseNumber(const char* text, double& result) {
  const char* p = text;
  double whole = 0;
  while (isDigit(*p)) whole = whole * 10 + (*p++ - '0');
  double decimals = 0, scale = 1;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) {
      decimals = decimals * 10 + (*p++ - '0');
      scale *= 10;
    }
  }
  result = whole + decimals / scale;
  return static_cast<int>(std::strlen(p));
}

}  // namespace zorad

#include "tools/kbc/text_codec.h"

#include <cstdio>
#include <map>

#include "platform/codepage.h"

namespace zorad::kbc {
namespace {

constexpr unsigned char kDegree = 161;
constexpr unsigned char kAtLeast = 179;
constexpr unsigned char kAtMost = 178;
constexpr unsigned char kTerminator = 28;

// The UTF-8 form of each byte 0x80..0xFF of code page 1252 ("" for the code page's holes).
const std::map<std::string, unsigned char>& highBytes() {
  static const std::map<std::string, unsigned char> table = [] {
    std::map<std::string, unsigned char> t;
    for (int b = 0x80; b <= 0xFF; ++b) {
      std::string u = cp1252ToUtf8(std::string(1, static_cast<char>(b)));
      if (u != "\xEF\xBF\xBD") t[u] = static_cast<unsigned char>(b);
    }
    return t;
  }();
  return table;
}

std::string utf8Of(unsigned char b) { return cp1252ToUtf8(std::string(1, static_cast<char>(b))); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool encodeText(std::string_view in, std::string& out, std::string& error) {
  out.clear();
  for (std::size_t i = 0; i < in.size();) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c == 0x01 && i + 2 < in.size()) {  // \xNN from the source
      int b = hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]);
      if (b == kTerminator || b == 0) {
        error = "a text may not hold the byte 0 or 28";
        return false;
      }
      out += static_cast<char>(b);
      i += 3;
      continue;
    }
    if (c < 0x80) {
      if (c < 0x20) {
        error = "a text may not hold control characters";
        return false;
      }
      out += c == ' ' ? '_' : static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > in.size()) {
      error = "the text is not valid UTF-8";
      return false;
    }
    std::string ch(in.substr(i, len));
    i += len;
    if (ch == "\xC2\xB0") {  // degree sign
      out += static_cast<char>(kDegree);
    } else if (ch == "\xE2\x89\xA5") {  // >=
      out += static_cast<char>(kAtLeast);
    } else if (ch == "\xE2\x89\xA4") {  // <=
      out += static_cast<char>(kAtMost);
    } else if (ch == utf8Of(kDegree) || ch == utf8Of(kAtLeast) || ch == utf8Of(kAtMost)) {
      error = "'" + ch + "' cannot be stored: its byte stands for °, ≥ or ≤ in the text file";
      return false;
    } else {
      auto it = highBytes().find(ch);
      if (it == highBytes().end()) {
        error = "'" + ch + "' has no place in code page 1252";
        return false;
      }
      out += static_cast<char>(it->second);
    }
  }
  return true;
}

int shownLength(std::string_view bytes) {
  int n = 0;
  for (unsigned char c : bytes) n += (c == kAtLeast || c == kAtMost) ? 2 : 1;
  return n;
}

std::string decodeText(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '_') {
      out += ' ';
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == kDegree) {
      out += "\xC2\xB0";
    } else if (c == kAtLeast) {
      out += "\xE2\x89\xA5";
    } else if (c == kAtMost) {
      out += "\xE2\x89\xA4";
    } else if (c < 0x20 || (c >= 0x80 && highBytes().end() == highBytes().find(utf8Of(c)))) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += utf8Of(c);
    }
  }
  return out;
}

}  // namespace zorad::kbc

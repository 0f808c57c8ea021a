// Reading the installer's text files.
#include "install/text_file.h"

#include <fstream>
#include <iterator>

namespace zorad::install {

int readFile(const std::filesystem::path& path, TextBuffer& buffer) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return -1;
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is a NUL-terminated text in memory: a NUL inside it ends it.
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  buffer.text = std::move(text);
  buffer.pos = 0;
  return 0;
}

int getNextString(TextBuffer& buffer, std::string& line, int& limit) {
  const std::string& text = buffer.text;
  line.clear();
  if (buffer.pos >= text.size() || limit < 1) {
    limit = 0;
    return 1;
  }
  int taken = 0;
  bool endedByReturn = false;
  while (buffer.pos < text.size() && taken < limit) {
    char c = text[buffer.pos++];
    ++taken;
    if (c == '\r') {
      endedByReturn = true;
      break;
    }
    line += c;
  }
  if (endedByReturn) {
    if (buffer.pos < text.size() && text[buffer.pos] == '\n') ++buffer.pos;
  } else if (taken == limit) {
    line.pop_back();  // the last character taken makes room for the end of the string
  }
  limit = taken;
  return 0;
}

}  // namespace zorad::install

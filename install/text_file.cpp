// Reading the installer's text files.
#include "install/text_file.h"

#include "install/host_file.h"

namespace zorad::install {

int readFile(const std::filesystem::path& path, TextBuffer& buffer) {
  auto read = readWholeFile(path);
  if (!read) return -1;
  std::string text = std::move(*read);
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
  bool endedByBreak = false;
  while (buffer.pos < text.size() && taken < limit) {
    char c = text[buffer.pos++];
    ++taken;
    if (c == '\n') {
      endedByBreak = true;
      break;
    }
    if (c == '\r') {
      endedByBreak = true;
      if (buffer.pos < text.size() && text[buffer.pos] == '\n') ++buffer.pos;
      break;
    }
    line += c;
  }
  if (!endedByBreak && taken == limit) {
    line.pop_back();  // the last character taken makes room for the end of the string
  }
  limit = taken;
  return 0;
}

std::string_view lineBreakOf(std::string_view text) {
  const auto at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return "\r\n";
  if (text[at] == '\n') return "\n";
  return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

}  // namespace zorad::install

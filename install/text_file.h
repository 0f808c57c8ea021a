// The installer's text files (INTRO.TXT, SIZES.TXT, SCRIPT.TXT, PROGMAN.INI), read whole and then
// line by line with a line limit, as the DOS installer read them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorad::install {

// Line limits of the installer's files: a line keeps at most limit - 1 characters.
constexpr int kIntroLineLimit = 127;
constexpr int kSizesLineLimit = 63;
constexpr int kScriptLineLimit = 63;
constexpr int kProgmanLineLimit = 255;

struct TextBuffer {
  std::string text;     // the file's bytes up to its first NUL
  std::size_t pos = 0;  // where the next line starts
};

// 0, or -1 when the file cannot be opened.
int readFile(const std::filesystem::path& path, TextBuffer& buffer);

// The next line: characters up to a carriage return or a line feed, or until limit characters
// are taken; the line break, or at the limit the last character taken, ends the line (so a longer
// line goes on as the next one); a line feed right after a carriage return is skipped. The files
// come with DOS or Linux line endings alike. limit is in: the limit, out: the characters taken.
// 0 with a line, nonzero at the end of the text.
int getNextString(TextBuffer& buffer, std::string& line, int& limit);

// The line break the text uses, as its first one shows: "\r\n", "\n" or "\r"; "\r\n" when it
// has none. What the installer writes into a file follows the file's own.
std::string_view lineBreakOf(std::string_view text);

}  // namespace zorad::install

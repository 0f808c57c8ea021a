// Reading the installer's text files line by line.
#include <gtest/gtest.h>

#include "install/tests/installer_test_support.h"
#include "install/text_file.h"

namespace zorad::install {
namespace {

// Collects the lines as a caller's reading loop would get them, with the same limit for each.
std::vector<std::string> linesOf(std::string text, int limit) {
  TextBuffer buffer{std::move(text), 0};
  std::vector<std::string> lines;
  std::string line;
  // The bound turns a reader that never reports the end into a failed comparison instead of a
  // hang.
  for (int guard = 0; guard < 100; ++guard) {
    // Set anew each round, because getNextString overwrites it with the number of characters
    // taken.
    int n = limit;
    if (getNextString(buffer, line, n) != 0) break;
    lines.push_back(line);
  }
  return lines;
}

TEST(TextLines, SplitAtEitherLineEnding) {
  struct Case {
    const char* name;
    std::string text;
    int limit;
    std::vector<std::string> lines;
  };
  // With limit 5, "abcdefghijk" is taken as "abcde", "fghij" and "k"; the fifth character of a
  // full take is dropped, so 'e' and 'j' appear in no line. In "abcd\r\n" the fifth character is
  // the break itself, so nothing is dropped and no empty line follows.
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", 63, {"one", "two"}},
      {"CR alone", "one\rtwo", 63, {"one", "two"}},
      {"empty lines count", "a\r\n\r\nb\r\n", 63, {"a", "", "b"}},
      {"Linux line endings", "one\ntwo\n", 63, {"one", "two"}},
      {"mixed, and LF CR is two breaks", "a\nb\r\n\nc\n\rd", 63, {"a", "b", "", "c", "", "d"}},
      {"LF at the limit ends the line", "abcd\nef\n", 5, {"abcd", "ef"}},
      {"last line without CR", "x\r\ny", 63, {"x", "y"}},
      {"limit keeps limit-1 and the line goes on", "abcdefghijk\r\n", 5, {"abcd", "fghi", "k"}},
      {"CR at the limit ends the line", "abcd\r\nef\r\n", 5, {"abcd", "ef"}},
      {"nothing", "", 63, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.text, c.limit), c.lines) << c.name;
}

TEST(TextLines, ReportCharactersTakenAndTheEnd) {
  TextBuffer buffer{"abc\r\nlonger line", 0};
  std::string line;
  int limit = 63;
  ASSERT_EQ(getNextString(buffer, line, limit), 0);
  // Three letters and the carriage return make 4; the line feed after it is skipped without being
  // counted.
  EXPECT_EQ(limit, 4) << "the carriage return is taken";
  limit = 5;
  ASSERT_EQ(getNextString(buffer, line, limit), 0);
  // "longe" is taken and "long" kept, so the count exceeds the line's length by one and the next
  // line starts at 'r'.
  EXPECT_EQ(limit, 5);
  EXPECT_EQ(line, "long");
  limit = 63;
  ASSERT_EQ(getNextString(buffer, line, limit), 0);
  EXPECT_EQ(line, "r line");
  limit = 63;
  // The previous line ended with the text, not with a break; the end is reported only by the call
  // after it.
  EXPECT_NE(getNextString(buffer, line, limit), 0);
}

TEST(TextLines, TheFirstBreakTellsTheFilesLineEnding) {
  EXPECT_EQ(lineBreakOf("a\r\nb\n"), "\r\n");
  EXPECT_EQ(lineBreakOf("a\nb\r\n"), "\n");
  EXPECT_EQ(lineBreakOf("a\rb"), "\r");
  // A carriage return as the very last character has no successor to inspect and stands alone.
  EXPECT_EQ(lineBreakOf("a\r"), "\r");
  EXPECT_EQ(lineBreakOf("no break"), "\r\n");
}

TEST(TextFiles, ReadWholeUpToANulOrFail) {
  test::TempFolder dir;
  // The explicit length of 12 carries the NUL and "rest" into the file; without it the string
  // would stop at the NUL.
  test::writeFile(dir.path() / "INTRO.TXT", std::string("hello\r\n\0rest", 12));
  TextBuffer buffer;
  ASSERT_EQ(readFile(dir.path() / "INTRO.TXT", buffer), 0);
  EXPECT_EQ(buffer.text, "hello\r\n");
  // A failed read returns before touching the buffer, which keeps its former text.
  EXPECT_EQ(readFile(dir.path() / "MISSING.TXT", buffer), -1);
  EXPECT_EQ(readFile(dir.path(), buffer), -1) << "a folder is no file";
}

}  // namespace
}  // namespace zorad::install

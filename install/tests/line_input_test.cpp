// Typing a directory: what can be typed, backspace, the length limit, ENTER and ESC.
#include <gtest/gtest.h>

#include "install/line_input.h"
#include "install/tests/installer_test_support.h"

namespace zorad::install {
namespace {

// Feeds scripted keys to inputLimitedString and compares the edited string, the return value and
// the screen row. typeInto prepares a window like the directory box, prints the starting value and
// returns all three as a Typed. The last test calls the function directly, because it needs keys
// that are not characters.
struct Typed {
  std::string value;
  int result;
  std::string shown;  // the row as left on the screen
};

// The starting value is printed first because the input continues behind text already on the
// screen. The string is then edited in place, so start holds the final value on return.
Typed typeInto(std::string start, std::string_view keys, std::size_t max = 47,
               int last = key::kEnter) {
  test::ScriptedTerminal terminal;
  terminal.type(keys).press(last);
  Console console(terminal);
  console.screen().window(16, 17, 64, 18);
  console.cputs(start);
  int result = inputLimitedString(console, start, max);
  std::string row = console.screen().rowText(17).substr(15, 49);
  row.erase(row.find_last_not_of(' ') + 1);
  return {start, result, row};
}

TEST(DirectoryInput, TakesOnlyWhatADosNameMayHold) {
  struct Case {
    const char* keys;
    const char* value;
  };
  const Case cases[] = {
      {"D:\\APPS", "D:\\APPS"},
      {"c:\\zorad41", "c:\\zorad41"},
      {"C:\\MY.DIR", "C:\\MYDIR"},       // no "."
      {"C:\\MY DIR", "C:\\MYDIR"},       // no blank
      {"C::\\A:B", "C:\\AB"},             // ":" only as the second character
      {":C", "C"},
      {"_^$~!#%&-{}()@'`", "_^$~!#%&-{}()@'`"},
      {"A/B*C?D\"E<F>G|H+I,J;K=L[M]N", "ABCDEFGHIJKLMN"},
  };
  // Comparing the row as well shows that a refused key leaves no trace on the screen.
  for (const Case& c : cases) {
    Typed t = typeInto("", c.keys);
    EXPECT_EQ(t.value, c.value) << c.keys;
    EXPECT_EQ(t.shown, c.value) << "echoed as taken: " << c.keys;
    EXPECT_EQ(t.result, 0);
  }
}

TEST(DirectoryInput, EditsTheShownValue) {
  // Four backspaces cut C:\ZORAD to C:\Z before TEST is added.
  Typed t = typeInto("C:\\ZORAD", "\b\b\b\bTEST", 47);
  EXPECT_EQ(t.value, "C:\\ZTEST");
  EXPECT_EQ(t.shown, "C:\\ZTEST") << "backspace erases on screen too";

  t = typeInto("AB", "\b\b\b\bXY");
  EXPECT_EQ(t.value, "XY") << "backspace on an empty value does nothing";

  // Three characters are there already, so only A, B and C fit into 6.
  t = typeInto("C:\\", "ABCDEFGH", 6);
  EXPECT_EQ(t.value, "C:\\ABC") << "the maximum length holds";

  // After the backspace D is the first character and the colon the second, although it is the
  // third key.
  t = typeInto("C", "\bD:");
  EXPECT_EQ(t.value, "D:") << "the second-character rule counts the value, not the keys";
}

// ESC returns 1 but does not restore the old value: the caller finds what was typed so far.
TEST(DirectoryInput, EscapeEndsWithOneAndExtendedKeysAreIgnored) {
  test::ScriptedTerminal terminal;
  terminal.type("AB").press(key::kUp).press(key::kLeft).type("C").press(key::kEscape);
  Console console(terminal);
  std::string value;
  EXPECT_EQ(inputLimitedString(console, value, 47), 1);
  EXPECT_EQ(value, "ABC");
  EXPECT_FALSE(charInStr(0, "abc")) << "the string's end is no character of it";
  EXPECT_TRUE(charInStr('\\', "_\\"));
}

}  // namespace
}  // namespace zorad::install

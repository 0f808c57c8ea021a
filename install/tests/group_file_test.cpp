// Program Manager group files: the layout written, its checksum, and source files that lie.
#include <gtest/gtest.h>

#include "install/group_file.h"
#include "install/tests/installer_test_support.h"

namespace zorad::install {
namespace {

// Reads a 16-bit word with the low byte first: the bytes 34 12 in hexadecimal give 0x1234. An
// offset past the end throws from at(), so a bad offset fails the test.
std::uint16_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
// The at() in the condition checks each index before the plain access uses it; a string without
// its NUL therefore throws instead of running on.
std::string cString(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::string s;
  while (b.at(at) != 0) s += static_cast<char>(b[at++]);
  return s;
}

TEST(GroupFile, WrittenWithTheInstallationCommandAndConsistentOffsets) {
  test::TempFolder dir;
  // A source whose parts lie elsewhere than where the installer puts them.
  GroupImage source = test::sampleGroup();
  // This command has 25 characters and the one installed has 18, so the parts behind it move.
  // Offsets copied from the source would be wrong; buildGroup has to work them out again.
  auto bytes = *composeGroupFile(source, "A:\\SOME\\OTHER\\PROGRAM.EXE");
  test::writeBytes(dir.path() / "ZORAD.GRP", bytes);

  ASSERT_EQ(buildGroup(dir.path() / "ZORAD.GRP", dir.path() / "OUT.GRP", "C:\\ZORAD"), 0);
  const std::string written = test::readText(dir.path() / "OUT.GRP");
  const std::vector<std::uint8_t> out(written.begin(), written.end());
  const std::string command = "C:\\ZORAD\\ZORAD.EXE";
  // The header takes 36 bytes and "Zorad" with its NUL six more, so the item record starts at 42.
  const std::size_t item = 37 + 5;  // after "Zorad" and its NUL
  // Each part starts where the one before it ends. With item at 42 the name is at 66, the command
  // at 76, the icon path at 95, the icon header at 114, the AND plane at 126 and the XOR plane at
  // 254, which gives 766 bytes in all.
  const std::size_t name = item + 24, cmd = name + 10, icon = cmd + command.size() + 1,
                    header = icon + command.size() + 1, andPlane = header + 12,
                    xorPlane = andPlane + 128, total = xorPlane + 512;

  ASSERT_EQ(out.size(), total);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "PMCC");
  EXPECT_EQ(word(out, 6), total) << "group size";
  EXPECT_EQ(word(out, 22), 36) << "name offset";
  EXPECT_EQ(word(out, 34), item) << "first item";
  EXPECT_EQ(cString(out, 36), "Zorad");
  EXPECT_EQ(word(out, 8), 1) << "the rest of the header as read";

  // Pairs of an offset in the item record and the word expected there. Offsets 6, 8 and 10 hold
  // the sizes of the icon header and the two planes, and 12 to 22 hold where each part starts.
  const struct {
    std::size_t field;
    std::size_t value;
  } itemFields[] = {{0, 36},  {4, 2},        {6, 12},       {8, 128},     {10, 512},
                    {12, header}, {14, andPlane}, {16, xorPlane}, {18, name}, {20, cmd},
                    {22, icon}};
  for (const auto& f : itemFields) EXPECT_EQ(word(out, item + f.field), f.value) << "item +" << f.field;
  EXPECT_EQ(cString(out, name), "Zorad 4.1");
  EXPECT_EQ(cString(out, cmd), command);
  EXPECT_EQ(cString(out, icon), command);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + header, out.begin() + header + 12),
            source.iconHeader);
  EXPECT_EQ(out[andPlane], 0xA5);
  EXPECT_EQ(out[xorPlane], 0x3C);
  // The last byte of the file still belongs to the XOR plane, so nothing is written behind it.
  EXPECT_EQ(out[total - 1], 0x3C);

  std::uint16_t sum = 0;
  // The sum is cut to 16 bits at each step and takes in the checksum word itself, which has to
  // cancel all the others.
  for (std::size_t i = 0; i + 1 < total; i += 2) sum = static_cast<std::uint16_t>(sum + word(out, i));
  EXPECT_EQ(sum, 0) << "the checksum makes the words add up to zero";

  auto again = parseGroupFile(out, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->xorPlane, source.xorPlane);
}

TEST(GroupFile, AnOddSizeLeavesTheLastByteOutOfTheChecksum) {
  GroupImage image = test::sampleGroup();
  image.xorPlane.push_back(0x77);
  auto out = *composeGroupFile(image, "C:\\Z\\ZORAD.EXE");
  ASSERT_EQ(out.size() % 2, 1u);
  std::uint16_t sum = 0;
  // A lone last byte has no partner and is not read: with 7 bytes the words start at 0, 2 and 4,
  // and byte 6 is left out.
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) sum = static_cast<std::uint16_t>(sum + word(out, i));
  EXPECT_EQ(sum, 0);
}

TEST(GroupFile, ASourceThatLiesIsRefusedAndNothingIsWritten) {
  const auto good = test::sampleGroupFile();
  // The item offset is read from the file itself, so the cases below can reach fields of the item
  // record whatever the length of the names.
  const std::size_t item = word(good, 34);
  // The bytes are taken by value, so each case alters its own copy and the good file stays intact
  // for the next.
  auto setWord = [](std::vector<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
    return b;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Each case spoils one thing in a valid file. In the last one the file ends three bytes into the
  // item name, so the search for the NUL meets the end of the data.
  std::vector<Case> cases = {
      {"shorter than its header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
      {"no PMCC signature", [&] { auto b = good; b[0] = 'X'; return b; }()},
      {"two items claimed", setWord(good, 32, 2)},
      {"group name offset past the end", setWord(good, 22, 0xFFF0)},
      {"item record past the end", setWord(good, 34, static_cast<std::uint16_t>(good.size() - 10))},
      {"icon header size past the end", setWord(good, item + 6, 0x4000)},
      {"AND plane offset past the end", setWord(good, item + 14, static_cast<std::uint16_t>(good.size()))},
      {"XOR plane longer than the file", setWord(good, item + 10, static_cast<std::uint16_t>(good.size()))},
      {"item name without its end", std::vector<std::uint8_t>(good.begin(), good.begin() + word(good, item + 18) + 3)},
  };
  test::TempFolder dir;
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(parseGroupFile(c.bytes, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    test::writeBytes(dir.path() / "BAD.GRP", c.bytes);
    EXPECT_NE(buildGroup(dir.path() / "BAD.GRP", dir.path() / "OUT.GRP", "C:\\ZORAD"), 0) << c.name;
    // All cases share this output name, so a file written by mistake in one of them is noticed at
    // once.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "OUT.GRP")) << c.name;
  }
  EXPECT_NE(buildGroup(dir.path() / "MISSING.GRP", dir.path() / "OUT.GRP", "C:\\ZORAD"), 0);
}

TEST(GroupFile, NamesAreCutAt255Characters) {
  GroupImage image = test::sampleGroup();
  image.groupName = std::string(300, 'g');
  auto bytes = *composeGroupFile(image, "C:\\ZORAD\\ZORAD.EXE");
  auto parsed = parseGroupFile(bytes, nullptr);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->groupName, std::string(255, 'g'));
  // The item name is still read correctly behind the shortened group name, so the offsets follow
  // the 255 characters written, not the 300 given.
  EXPECT_EQ(parsed->itemName, "Zorad 4.1");
}

TEST(GroupFile, ATooLargeGroupDoesNotFitSixteenBitOffsets) {
  GroupImage image = test::sampleGroup();
  // The plane alone takes 65520 bytes. A 16-bit size ends at 65535, which leaves 15 bytes for the
  // rest, and the header already needs 36.
  image.xorPlane.assign(0xFFF0, 1);
  EXPECT_FALSE(composeGroupFile(image, "C:\\ZORAD\\ZORAD.EXE"));
}

}  // namespace
}  // namespace zorad::install

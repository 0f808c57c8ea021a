// zorad-mkgroup FOLDER: writes the distribution's Program Manager group (ZORAD.GRP, one item
// with a 32 x 32 16-colour icon) and the same icon as ZORAD.XPM for the desktop entry.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "install/group_file.h"

namespace {

using zorad::install::GroupImage;
namespace gh = zorad::install::group_header;
namespace ir = zorad::install::item_record;

// ' ' transparent, 'K' black, 'W' white, 'G' light grey, 'R' red.
const char* const kIcon[32] = {
    "                                ", "                                ",
    "   KKKKKKKKKKKKKKKKKKKKKKKKKK   ", "  KWWWWWWWWWWWWWWWWWWWWWWWWWWK  ",
    "  KWWWWWWWWWWWWWWWWWWWWWWWWWWK  ", "  KWWWWWWWWWWWWWWWWWWWWWWWWWWK  ",
    "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ", "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ",
    "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ", "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ",
    "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ", "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ",
    "  KWWWWRRRRRRRRRRRRRRRRRRWWWWK  ", "  KWWWWRRRRRRRRRRRRRRRRRRWWWWK  ",
    "  KWWWWRRRRRRRRRRRRRRRRRRWWWWK  ", "  KWWWWRRRRRRRRRRRRRRRRRRWWWWK  ",
    "  KWWWWRRRRRRRRRRRRRRRRRRWWWWK  ", "  KWWWWRRRRRRRRRRRRRRRRRRWWWWK  ",
    "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ", "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ",
    "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ", "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ",
    "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ", "  KWWWWWWWWWWRRRRRRWWWWWWWWWWK  ",
    "  KWWWWWWWWWWWWWWWWWWWWWWWWWWK  ", "  KWWWWWWWWWWWWWWWWWWWWWWWWWWK  ",
    "  KWWWWWWWWWWWWWWWWWWWWWWWWWWK  ", "  KGGGGGGGGGGGGGGGGGGGGGGGGGGK  ",
    "   KKKKKKKKKKKKKKKKKKKKKKKKKK   ", "                                ",
    "                                ", "                                ",
};

// Indexes of the Windows 16-colour palette.
int colourIndex(char c) {
  // A blank falls to the default like 'K': a transparent pixel needs colour 0 in the XOR plane, so
  // that together with its set AND bit the background shows unchanged.
  switch (c) {
    case 'W': return 15;
    case 'G': return 7;
    case 'R': return 9;
    default: return 0;
  }
}

// Stores the low 16 bits of v, low byte first, whatever the host's byte order; p must have two
// bytes of room.
void put16(std::uint8_t* p, int v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Sets only what composeGroupFile takes over from the image. Offsets, sizes and the checksum stay
// unset here, since composing writes them over whatever the header and item record hold.
GroupImage distributionGroup() {
  GroupImage image;
  std::uint8_t* h = image.header.data();
  h[0] = 'P'; h[1] = 'M'; h[2] = 'C'; h[3] = 'C';
  put16(h + gh::kShowCommand, 1);
  put16(h + gh::kNormalRect + 0, 40);
  put16(h + gh::kNormalRect + 2, 40);
  put16(h + gh::kNormalRect + 4, 360);
  put16(h + gh::kNormalRect + 6, 240);
  // Both coordinates are 0xFFFF, which is -1 as a signed 16-bit value.
  put16(h + gh::kMinimizedPoint + 0, 0xFFFF);
  put16(h + gh::kMinimizedPoint + 2, 0xFFFF);
  put16(h + gh::kLogPixelsX, 96);
  put16(h + gh::kLogPixelsY, 96);
  h[gh::kBitsPerPixel] = 4;
  h[gh::kPlanes] = 1;
  put16(h + gh::kItemCount, 1);
  image.groupName = "Zorad";

  std::uint8_t* item = image.item.data();
  put16(item + ir::kPosition + 0, 36);
  put16(item + ir::kPosition + 2, 28);
  put16(item + ir::kIconIndex, 0);
  image.itemName = "Zorad 4.1";

  // Icon resource header: hot spot, width, height, bytes per mask row, planes, bits per pixel.
  image.iconHeader.assign(12, 0);
  // Bytes 0 to 3, the hot spot, keep the zeros from assign.
  put16(&image.iconHeader[4], 32);
  put16(&image.iconHeader[6], 32);
  // 32 mask pixels at one bit each make 4 bytes a row. The plane sizes follow the same way: 32 x 4
  // = 128 bytes for AND, and 32 x 16 = 512 for XOR at four bits a pixel.
  put16(&image.iconHeader[8], 4);
  image.iconHeader[10] = 1;
  image.iconHeader[11] = 4;
  image.andPlane.assign(32 * 4, 0);
  image.xorPlane.assign(32 * 16, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const char c = kIcon[y][x];
      // The leftmost pixel is the highest bit. Row 6 starts with two blanks, so its first byte,
      // andPlane[24], becomes 0x80 | 0x40 = 0xC0.
      if (c == ' ') image.andPlane[y * 4 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      const int index = colourIndex(c);
      // Two pixels share a byte, the left one in the high half. In row 6, x = 12 is 'W' (15) and x
      // = 13 is 'R' (9), so xorPlane[102] becomes 0xF9. The OR relies on the plane starting at
      // zero.
      image.xorPlane[y * 16 + x / 2] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
    }
  return image;
}

// The XPM header string reads width, height, number of colours and characters per pixel. The
// colour keys are the letters of kIcon, so its rows are written unchanged; a new letter there
// needs a colour line and a new count here, and a case in colourIndex.
std::string xpm() {
  std::string out =
      "/* XPM */\nstatic char *zorad[] = {\n\"32 32 5 1\",\n\"  c None\",\n\"K c #000000\",\n"
      "\"W c #FFFFFF\",\n\"G c #C0C0C0\",\n\"R c #FF0000\",\n";
  for (int y = 0; y < 32; ++y) out += "\"" + std::string(kIcon[y]) + (y < 31 ? "\",\n" : "\"\n");
  out += "};\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorad-mkgroup FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // The bare program name is a placeholder for command and icon path: buildGroup composes the
  // group again with the install directory in front.
  auto bytes = zorad::install::composeGroupFile(distributionGroup(), "ZORAD.EXE");
  std::ofstream group(folder / "ZORAD.GRP", std::ios::binary | std::ios::trunc);
  group.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  std::ofstream icon(folder / "ZORAD.XPM", std::ios::binary | std::ios::trunc);
  icon << xpm();
  // Closing flushes the buffered bytes, so the streams are tested only afterwards; a full disk may
  // show up no earlier. A file that could not be opened fails the same test.
  group.close();
  icon.close();
  if (!group || !icon) {
    std::fprintf(stderr, "zorad-mkgroup: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}

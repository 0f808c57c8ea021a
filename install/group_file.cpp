// Reading and writing one-item Program Manager groups. Every size and offset read from the
// source is checked against the file before it is used.
#include "install/group_file.h"

#include <algorithm>

#include "install/host_file.h"

namespace zorad::install {
namespace {

// Group files hold 16-bit values low byte first; reading by bytes works on any host and at odd
// offsets.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// A NUL-terminated name at offset, cut to the limit; nothing when it runs off the file.
std::optional<std::string> nameAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::string name;
  for (std::size_t i = offset; i < bytes.size(); ++i) {
    // The limit is tested before a byte is added, so a longer name is cut there and its NUL is
    // never looked for.
    if (bytes[i] == 0 || name.size() == kGroupNameLimit) return name;
    name += static_cast<char>(bytes[i]);
  }
  // Reached when the file ends: a name that fills the limit with the very last byte is still
  // whole, a shorter one lacks its NUL.
  if (name.size() == kGroupNameLimit) return name;
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> blockAt(const std::vector<std::uint8_t>& bytes,
                                                 std::size_t offset, std::size_t size) {
  // Written as a subtraction so that offset + size cannot overflow; the first test keeps the
  // difference from going below zero. In a 100-byte file, offset 90 with size 20 fails because 20
  // > 10, while offset 100 with size 0 gives an empty block.
  if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

bool fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

}  // namespace

std::optional<GroupImage> parseGroupFile(const std::vector<std::uint8_t>& bytes, std::string* why) {
  GroupImage image;
  // The size test comes first and guards both the signature comparison and the header copy below.
  if (bytes.size() < kGroupHeaderSize || !std::equal(bytes.begin(), bytes.begin() + 4, "PMCC")) {
    fail(why, "not a Program Manager group");
    return std::nullopt;
  }
  std::copy_n(bytes.begin(), kGroupHeaderSize, image.header.begin());
  const std::uint8_t* h = image.header.data();
  // composeGroupFile lays out a single item, so a group with any other count could not be written
  // back.
  if (u16(h + group_header::kItemCount) != 1) {
    fail(why, "the group does not hold exactly one item");
    return std::nullopt;
  }
  auto groupName = nameAt(bytes, u16(h + group_header::kNameOffset));
  if (!groupName) {
    fail(why, "the group name lies outside the file");
    return std::nullopt;
  }
  image.groupName = *groupName;

  const std::size_t itemOffset = u16(h + group_header::kFirstItem);
  // The record must be read and copied before anything else of the item: the offsets of its name
  // and icon parts are in it.
  auto item = blockAt(bytes, itemOffset, kItemRecordSize);
  if (!item) {
    fail(why, "the item record lies outside the file");
    return std::nullopt;
  }
  std::copy(item->begin(), item->end(), image.item.begin());
  const std::uint8_t* it = image.item.data();
  auto itemName = nameAt(bytes, u16(it + item_record::kNameOffset));
  auto iconHeader = blockAt(bytes, u16(it + item_record::kIconHeaderOffset),
                            u16(it + item_record::kIconHeaderSize));
  auto andPlane = blockAt(bytes, u16(it + item_record::kAndPlaneOffset),
                          u16(it + item_record::kAndPlaneSize));
  auto xorPlane = blockAt(bytes, u16(it + item_record::kXorPlaneOffset),
                          u16(it + item_record::kXorPlaneSize));
  // One test for all four parts, so no image is returned with a piece missing. The command and
  // icon path are not read, because composing supplies new ones.
  if (!itemName || !iconHeader || !andPlane || !xorPlane) {
    fail(why, "the item's name or icon lies outside the file");
    return std::nullopt;
  }
  image.itemName = *itemName;
  image.iconHeader = std::move(*iconHeader);
  image.andPlane = std::move(*andPlane);
  image.xorPlane = std::move(*xorPlane);
  return image;
}

// Returns the value that brings the sum of all 16-bit words to zero, modulo 65,536, provided the
// checksum field is zero while summing. Words 0xFFF0 and 0x0020 add up to 0x0010, so the result is
// 0xFFF0. An odd last byte is left out.
std::uint16_t groupChecksum(const std::vector<std::uint8_t>& bytes, std::size_t groupSize) {
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i + 1 < bytes.size() && i / 2 < groupSize / 2; i += 2)
    sum = static_cast<std::uint16_t>(sum + u16(&bytes[i]));
  return static_cast<std::uint16_t>(-sum);
}

std::optional<std::vector<std::uint8_t>> composeGroupFile(const GroupImage& image,
                                                          std::string_view command) {
  // The parts follow one another without gaps, each offset being the previous one plus that part's
  // length; the + 1 is the NUL of a string. With the group name "Zorad" the item record starts 6
  // bytes after the header.
  const std::size_t nameOffset = kGroupHeaderSize;
  const std::size_t itemOffset = nameOffset + image.groupName.size() + 1;
  const std::size_t itemNameOffset = itemOffset + kItemRecordSize;
  const std::size_t commandOffset = itemNameOffset + image.itemName.size() + 1;
  const std::size_t iconPathOffset = commandOffset + command.size() + 1;
  const std::size_t iconHeaderOffset = iconPathOffset + command.size() + 1;
  const std::size_t andOffset = iconHeaderOffset + image.iconHeader.size();
  const std::size_t xorOffset = andOffset + image.andPlane.size();
  const std::size_t total = xorOffset + image.xorPlane.size();
  // Offsets and the group size are stored in 16 bits. As no part starts or ends beyond total, this
  // one test keeps all the casts below from losing bits.
  if (total > 0xFFFF) return std::nullopt;

  // The zero fill also supplies the NUL after each string; the copies below write only the
  // characters.
  std::vector<std::uint8_t> out(total, 0);
  // The header is copied whole and then patched, so fields not set here, such as the window
  // position, survive from the image. The item record is treated the same way.
  std::copy(image.header.begin(), image.header.end(), out.begin());
  // A header read from a file still holds its old checksum, which would spoil the new sum.
  putU16(&out[group_header::kChecksum], 0);
  putU16(&out[group_header::kGroupSize], static_cast<std::uint16_t>(total));
  putU16(&out[group_header::kNameOffset], static_cast<std::uint16_t>(nameOffset));
  putU16(&out[group_header::kFirstItem], static_cast<std::uint16_t>(itemOffset));
  std::copy(image.groupName.begin(), image.groupName.end(), out.begin() + nameOffset);

  std::uint8_t* item = &out[itemOffset];
  std::copy(image.item.begin(), image.item.end(), item);
  putU16(item + item_record::kNameOffset, static_cast<std::uint16_t>(itemNameOffset));
  putU16(item + item_record::kCommandOffset, static_cast<std::uint16_t>(commandOffset));
  putU16(item + item_record::kIconPathOffset, static_cast<std::uint16_t>(iconPathOffset));
  putU16(item + item_record::kIconHeaderOffset, static_cast<std::uint16_t>(iconHeaderOffset));
  putU16(item + item_record::kAndPlaneOffset, static_cast<std::uint16_t>(andOffset));
  putU16(item + item_record::kXorPlaneOffset, static_cast<std::uint16_t>(xorOffset));
  // The sizes travel with the icon as it was read.
  putU16(item + item_record::kIconHeaderSize, static_cast<std::uint16_t>(image.iconHeader.size()));
  putU16(item + item_record::kAndPlaneSize, static_cast<std::uint16_t>(image.andPlane.size()));
  putU16(item + item_record::kXorPlaneSize, static_cast<std::uint16_t>(image.xorPlane.size()));

  std::copy(image.itemName.begin(), image.itemName.end(), out.begin() + itemNameOffset);
  std::copy(command.begin(), command.end(), out.begin() + commandOffset);
  // The program is also the icon path, so the same text is stored twice, each copy with its own
  // offset.
  std::copy(command.begin(), command.end(), out.begin() + iconPathOffset);
  std::copy(image.iconHeader.begin(), image.iconHeader.end(), out.begin() + iconHeaderOffset);
  std::copy(image.andPlane.begin(), image.andPlane.end(), out.begin() + andOffset);
  std::copy(image.xorPlane.begin(), image.xorPlane.end(), out.begin() + xorOffset);

  // Must stay last: a byte changed after this would make the checksum wrong.
  putU16(&out[group_header::kChecksum], groupChecksum(out, total));
  return out;
}

// The result tells the step that failed: 1 reading, 2 parsing, 3 a group too large, 4 writing. The
// destination is not touched before the new group is complete in memory.
int buildGroup(const std::filesystem::path& source, const std::filesystem::path& destination,
               std::string_view installDir, GroupImage* imageOut) {
  auto read = readWholeFile(source);  // nothing for a folder or a file that cannot be read
  if (!read) return 1;
  const std::vector<std::uint8_t> bytes(read->begin(), read->end());
  auto image = parseGroupFile(bytes, nullptr);
  if (!image) return 2;
  // "C:\ZORAD" gives the command "C:\ZORAD\ZORAD.EXE".
  auto out = composeGroupFile(*image, std::string(installDir) + "\\ZORAD.EXE");
  if (!out) return 3;
  if (!replaceFile(destination, std::string_view(reinterpret_cast<const char*>(out->data()), out->size())))
    return 4;
  // The image is handed over only on success; after an error *imageOut is as the caller left it.
  if (imageOut) *imageOut = std::move(*image);
  return 0;
}

}  // namespace zorad::install

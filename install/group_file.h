// Windows 3.x Program Manager group files (signature "PMCC", little-endian) holding one item: the
// group header, the group name, the item record, the item's name, command and icon path, and
// its icon (resource header, AND plane, XOR plane).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorad::install {

constexpr std::size_t kGroupHeaderSize = 36;  // a header with one item slot
constexpr std::size_t kItemRecordSize = 24;
constexpr std::size_t kGroupNameLimit = 255;

// Offsets in the group header.
namespace group_header {
constexpr std::size_t kChecksum = 4, kGroupSize = 6, kShowCommand = 8, kNormalRect = 10,
                      kMinimizedPoint = 18, kNameOffset = 22, kLogPixelsX = 24, kLogPixelsY = 26,
                      kBitsPerPixel = 28, kPlanes = 29, kItemCount = 32, kFirstItem = 34;
}
// Offsets in the item record.
namespace item_record {
constexpr std::size_t kPosition = 0, kIconIndex = 4, kIconHeaderSize = 6, kAndPlaneSize = 8,
                      kXorPlaneSize = 10, kIconHeaderOffset = 12, kAndPlaneOffset = 14,
                      kXorPlaneOffset = 16, kNameOffset = 18, kCommandOffset = 20,
                      kIconPathOffset = 22;
}

// The parts of a one-item group, as read from a group file or made for one.
struct GroupImage {
  std::array<std::uint8_t, kGroupHeaderSize> header{};
  std::string groupName;
  std::array<std::uint8_t, kItemRecordSize> item{};
  std::string itemName;
  std::vector<std::uint8_t> iconHeader, andPlane, xorPlane;
};

// The group's parts, or nothing (with the reason) when the file is no one-item PMCC group or one
// of its sizes or offsets points outside it.
std::optional<GroupImage> parseGroupFile(const std::vector<std::uint8_t>& bytes, std::string* why);

// The group file: the header and item record as given but for their offsets and sizes, the
// command and the icon path both being command; the checksum set. Nothing when it would not fit
// the format's 16-bit offsets.
std::optional<std::vector<std::uint8_t>> composeGroupFile(const GroupImage& image,
                                                          std::string_view command);

// The negated 16-bit sum of the file's words (groupSize / 2 of them).
std::uint16_t groupChecksum(const std::vector<std::uint8_t>& bytes, std::size_t groupSize);

// Reads the source group, writes it to destination with the command installDir + "\ZORAD.EXE".
// 0, or nonzero on failure. image, when given, receives the group as read.
int buildGroup(const std::filesystem::path& source, const std::filesystem::path& destination,
               std::string_view installDir, GroupImage* image = nullptr);

}  // namespace zorad::install

// The two display fonts of Fonts.cnf: the differential font and the patient record font, each a
// 50-byte logical-font record. The core keeps the records and derives the variants the windows
// draw with; turning a description into a screen font is the windowed program's business.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zorad {

struct InferenceContext;

constexpr int kLogicalFontBytes = 50;
constexpr int kFaceNameBytes = 32;
constexpr int kFontsFileBytes = 2 * kLogicalFontBytes;
constexpr const char* kFontsFile = "Fonts.cnf";

// The logical-font layout, field by field in file order (little-endian).
struct LogicalFont {
  std::int16_t height = 0;
  std::int16_t width = 0;
  std::int16_t escapement = 0;
  std::int16_t orientation = 0;
  std::int16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::array<std::uint8_t, kFaceNameBytes> faceName{};  // zero-terminated, kept byte for byte

  std::string face() const;
  void setFace(const std::string& name);  // at most 31 characters kept
  bool operator==(const LogicalFont&) const = default;
};

LogicalFont decodeLogicalFont(const std::uint8_t* bytes);
void encodeLogicalFont(const LogicalFont& font, std::uint8_t* bytes);

// The description used when Fonts.cnf cannot be read: the given height, pitch and family 16.
LogicalFont defaultLogicalFont(std::int16_t height);

struct FontTable {
  LogicalFont differential = defaultLogicalFont(16);
  LogicalFont patientRecord = defaultLogicalFont(14);
};

// The fonts made from the two descriptions.
enum class FontRole {
  differential,
  differentialBold,
  differentialSmall,
  patientRecord,
  patientRecordBold,
  patientRecordBoldUnderlined,
};
LogicalFont fontFor(const FontTable& fonts, FontRole role);

// Reads Fonts.cnf into s.fonts. Each description not read whole keeps its default; false when
// the file could not be opened or was short.
bool loadFonts(InferenceContext& s);
// Writes both descriptions to Fonts.cnf (created or truncated); false on a file error.
bool saveFonts(InferenceContext& s);

}  // namespace zorad

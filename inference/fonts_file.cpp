/*
 * Converts the two display fonts between their 50-byte records and LogicalFont, loads and saves
 * them as a pair, and derives the drawing variants. loadFonts replaces s.fonts as a whole and
 * saveFonts writes it back; fontFor works on copies, so bold or reduced variants do not reach the
 * saved file.
 */
#include "inference/fonts_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kb/le_bytes.h"
#include "inference/inference_context.h"
#include "platform/replace_file.h"

namespace zorad {

std::string LogicalFont::face() const {
  // A name filling all 32 bytes has no zero; the search then ends at the array's end.
  const auto end = std::find(faceName.begin(), faceName.end(), 0);
  return std::string(faceName.begin(), end);
}

void LogicalFont::setFace(const std::string& name) {
  // Clearing first removes the tail of a longer old name and leaves byte 31 zero as the
  // terminator.
  faceName.fill(0);
  std::memcpy(faceName.data(), name.data(), std::min<std::size_t>(name.size(), kFaceNameBytes - 1));
}

LogicalFont decodeLogicalFont(const std::uint8_t* b) {
  LogicalFont f;
  f.height = le::s16(b + 0);
  f.width = le::s16(b + 2);
  f.escapement = le::s16(b + 4);
  f.orientation = le::s16(b + 6);
  f.weight = le::s16(b + 8);
  f.italic = b[10];
  f.underline = b[11];
  f.strikeOut = b[12];
  f.charSet = b[13];
  f.outPrecision = b[14];
  f.clipPrecision = b[15];
  f.quality = b[16];
  f.pitchAndFamily = b[17];
  std::memcpy(f.faceName.data(), b + 18, kFaceNameBytes);
  return f;
}

// The offsets must mirror decodeLogicalFont; 18 bytes of fields and 32 of name fill the record, so
// b needs room for 50.
void encodeLogicalFont(const LogicalFont& f, std::uint8_t* b) {
  le::putS16(b + 0, f.height);
  le::putS16(b + 2, f.width);
  le::putS16(b + 4, f.escapement);
  le::putS16(b + 6, f.orientation);
  le::putS16(b + 8, f.weight);
  b[10] = f.italic;
  b[11] = f.underline;
  b[12] = f.strikeOut;
  b[13] = f.charSet;
  b[14] = f.outPrecision;
  b[15] = f.clipPrecision;
  b[16] = f.quality;
  b[17] = f.pitchAndFamily;
  std::memcpy(b + 18, f.faceName.data(), kFaceNameBytes);
}

LogicalFont defaultLogicalFont(std::int16_t height) {
  LogicalFont f;
  f.height = height;
  f.pitchAndFamily = 16;
  return f;
}

LogicalFont fontFor(const FontTable& fonts, FontRole role) {
  auto bold = [](LogicalFont f) {
    // Added to the stored weight, not set: 400 becomes 700, but the default weight 0 becomes only
    // 300.
    f.weight = static_cast<std::int16_t>(f.weight + 300);
    return f;
  };
  switch (role) {
    case FontRole::differential: return fonts.differential;
    case FontRole::differentialBold: return bold(fonts.differential);
    case FontRole::differentialSmall: {
      LogicalFont f = fonts.differential;
      // Integer division drops the fraction toward zero: 16 becomes 12 and -13 becomes -9. A width
      // of 0 stays 0.
      f.height = static_cast<std::int16_t>(f.height * 3 / 4);
      f.width = static_cast<std::int16_t>(f.width * 3 / 4);
      return f;
    }
    case FontRole::patientRecord: return fonts.patientRecord;
    case FontRole::patientRecordBold: return bold(fonts.patientRecord);
    case FontRole::patientRecordBoldUnderlined: {
      LogicalFont f = bold(fonts.patientRecord);
      f.underline = 1;
      return f;
    }
  }
  return fonts.differential;
}

bool loadFonts(InferenceContext& s) {
  FontTable table;
  std::uint8_t bytes[kFontsFileBytes];
  std::size_t got = 0;
  if (std::FILE* f = std::fopen(s.paths.installPath(kFontsFile).c_str(), "rb")) {
    got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
  }
  // A 70-byte file supplies the differential font only; the patient record font keeps its default
  // and the result is false, yet s.fonts is still replaced. Bytes past 100 are not read, so a
  // longer file counts as complete.
  if (got >= kLogicalFontBytes) table.differential = decodeLogicalFont(bytes);
  if (got >= kFontsFileBytes) table.patientRecord = decodeLogicalFont(bytes + kLogicalFontBytes);
  s.fonts = table;
  return got == kFontsFileBytes;
}

bool saveFonts(InferenceContext& s) {
  std::uint8_t bytes[kFontsFileBytes];
  encodeLogicalFont(s.fonts.differential, bytes);
  encodeLogicalFont(s.fonts.patientRecord, bytes + kLogicalFontBytes);
  // Beside the old file and renamed over it; a file marked read-only is left alone.
  const auto path = s.paths.installPath(kFontsFile);
  return !isWriteProtected(path) && replaceFile(path, bytes, sizeof bytes);
}

}  // namespace zorad

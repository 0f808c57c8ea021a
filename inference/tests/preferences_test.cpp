// ZORAD41.PRF and Fonts.cnf: defaults without the files, the exact byte layouts, the round trip
// through the files, the checks of the simulation preferences and the fonts derived from the
// two descriptions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

#include "app/startup.h"
#include "inference/preferences.h"
#include "kb/kb_loader.h"
#include "app/session.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"

namespace zorad {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::readBytes;
using test::writeBytes;
using test::FakeUi;
using test::TempDir;

// Members are built in declaration order, so the directory and the fake UI exist before the
// session that takes both, and the session is destroyed first. Keep that order when adding
// members.
class SettingsFiles : public ::testing::Test {
protected:
  fs::path prf() const { return dir.path() / "ZORAD41.PRF"; }
  fs::path fontsFile() const { return dir.path() / "Fonts.cnf"; }

  TempDir dir;
  FakeUi ui;
  Session s{ui, dir.path()};
};

// Checks the raw bytes and the decoded fields separately, since a reset of one could leave the
// other stale.
void expectDefaults(const Preferences& p) {
  EXPECT_EQ(p.bytes, kDefaultPreferenceBytes);
  EXPECT_FLOAT_EQ(p.simulationThreshold, 0.05f);
  EXPECT_TRUE(p.automaticSimulations);
  EXPECT_FALSE(p.noCheatMenu);
  EXPECT_EQ(p.maxPreHypothesisQuestions, 4);
  EXPECT_EQ(p.maxPostHypothesisQuestions, 10);
}

TEST_F(SettingsFiles, PreferencesDefaultWithoutAWholeFile) {
  // Start from values that are not the defaults, so the check below passes only if the failed read
  // really resets the settings.
  s.preferences.bytes.fill(9);
  applyPreferenceBytes(s.preferences);
  EXPECT_FALSE(readPreferences(s));
  expectDefaults(s.preferences);

  // The first byte would decode to 0.50, so the defaults below also prove that a short file is not
  // applied in part.
  writeBytes(prf(), {50, 0, 0, 0, 0, 1, 0, 0, 9});  // one byte short
  s.preferences.bytes.fill(9);
  EXPECT_FALSE(readPreferences(s));
  expectDefaults(s.preferences);
  // Spelled out because expectDefaults compares the bytes with the constant itself and would
  // follow a change to it.
  EXPECT_EQ(kDefaultPreferenceBytes, (std::array<std::uint8_t, 10>{5, 0, 0, 0, 1, 0, 1, 0, 4, 10}));
}

TEST_F(SettingsFiles, PreferencesRoundTripKeepsReservedBytes) {
  // All ten values differ, so a byte read from or written to the wrong offset shows up. The 2 and
  // the 17 must also come back as they are, not normalised to 1.
  const Bytes file = {37, 11, 12, 13, 0, 2, 16, 17, 20, 40};
  writeBytes(prf(), file);
  ASSERT_TRUE(readPreferences(s));
  const Preferences& p = s.preferences;
  EXPECT_FLOAT_EQ(p.simulationThreshold, 0.37f);
  EXPECT_FALSE(p.automaticSimulations);
  EXPECT_TRUE(p.noCheatMenu) << "any byte but 0 selects the menu without cheats";
  EXPECT_EQ(p.maxPreHypothesisQuestions, 20);
  EXPECT_EQ(p.maxPostHypothesisQuestions, 40);

  // Written back over a longer file: exactly the ten bytes.
  writeBytes(prf(), Bytes(30, 0xEE));
  ASSERT_TRUE(writePreferences(s));
  EXPECT_EQ(readBytes(prf()), file);

  // With its directory gone the file cannot be created, and the failure must come back as false.
  fs::remove_all(dir.path());
  EXPECT_FALSE(writePreferences(s));
}

TEST_F(SettingsFiles, SimulationPreferenceChecksInOrder) {
  const std::string threshold = "The threshold value must be an integer between 0 and 100.";
  const std::string pre = "The number of pre-hyp questions must be an integer between 1 and 40.";
  const std::string post = "The number of post-hyp questions must be an integer between 1 and 40.";
  // An empty message means accepted. Both ends of each range are inclusive, and the first failing
  // check wins: {101, 0, 0} breaks all three rules but reports the threshold, {5, 0, 0} the
  // pre-hypothesis count.
  const struct {
    long threshold, pre, post;
    std::string message;
  } cases[] = {
      {100, 40, 40, ""}, {0, 1, 1, ""},      {101, 4, 10, threshold}, {-1, 4, 10, threshold},
      {5, 0, 10, pre},   {5, 41, 10, pre},   {5, 0, 0, pre},          {101, 0, 0, threshold},
      {5, 4, 0, post},   {5, 4, 41, post},
  };
  for (const auto& c : cases)
    EXPECT_EQ(simulationPreferencesError(c.threshold, c.pre, c.post), c.message)
        << c.threshold << " " << c.pre << " " << c.post;
}

TEST_F(SettingsFiles, AcceptedSimulationPreferencesAreInUseAndWritten) {
  s.preferences.bytes[1] = 77;  // a reserved byte travels with the rest
  // 41 is one over the limit. A refusal shows one message, creates no file and leaves the count in
  // use at its default of 4.
  EXPECT_FALSE(acceptSimulationPreferences(s, 5, 41, 10));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The number of pre-hyp questions must be an integer between 1 and 40.");
  EXPECT_FALSE(fs::exists(prf()));
  EXPECT_EQ(s.preferences.maxPreHypothesisQuestions, 4);

  ASSERT_TRUE(acceptSimulationPreferences(s, 100, 7, 12));
  EXPECT_FLOAT_EQ(s.preferences.simulationThreshold, 1.0f);
  EXPECT_EQ(s.preferences.maxPreHypothesisQuestions, 7);
  EXPECT_EQ(s.preferences.maxPostHypothesisQuestions, 12);
  // Only bytes 0, 8 and 9 come from the dialog's values; the 77 and the default flags between them
  // are written back unchanged.
  EXPECT_EQ(readBytes(prf()), (Bytes{100, 77, 0, 0, 1, 0, 1, 0, 7, 12}));
}

TEST_F(SettingsFiles, InvertedRatiosLiveInAReservedByteThatOlderFilesHoldAsZero) {
  EXPECT_FALSE(readPreferences(s));
  EXPECT_FALSE(s.preferences.invertedRatios) << "without a file the ratios read plain";
  writeBytes(prf(), {37, 11, 12, 13, 0, 2, 16, 0, 20, 40});  // an older file
  ASSERT_TRUE(readPreferences(s));
  EXPECT_FALSE(s.preferences.invertedRatios);

  ASSERT_TRUE(setInvertedRatios(s, true));
  EXPECT_TRUE(s.preferences.invertedRatios);
  EXPECT_EQ(readBytes(prf()), (Bytes{37, 11, 12, 13, 0, 2, 16, 1, 20, 40})) << "only its byte changes";
  // Clear the field in memory only, so that finding it true again proves the value came from the
  // file.
  s.preferences.invertedRatios = false;
  ASSERT_TRUE(readPreferences(s));
  EXPECT_TRUE(s.preferences.invertedRatios);
  EXPECT_EQ(s.preferences.maxPreHypothesisQuestions, 20);

  // The simulation preferences' OK keeps it.
  ASSERT_TRUE(acceptSimulationPreferences(s, 10, 4, 10));
  EXPECT_EQ(readBytes(prf())[7], 1);
  ASSERT_TRUE(setInvertedRatios(s, false));
  // The threshold 10 and the counts 4 and 10 stem from the accepted dialog values, bytes 1 to 6
  // still from the older file.
  EXPECT_EQ(readBytes(prf()), (Bytes{10, 11, 12, 13, 0, 2, 16, 0, 4, 10}));
}

// After start-up the threshold in use and byte 0 disagree on purpose: 0.05 against 60. The other
// settings do follow the file, so code must not assume that the field always mirrors the byte.
TEST(PreferencesAtStartUp, ThresholdStartsAtFivePercentWhateverTheFile) {
  TempDir dir;
  test::KbFiles::small().write(dir.path());
  writeBytes(dir.path() / "ZORAD41.PRF", {60, 0, 0, 0, 0, 1, 1, 0, 3, 9});
  FakeUi ui;
  Session s(ui, dir.path());
  ASSERT_TRUE(startUp(s)) << ::testing::PrintToString(ui.texts());
  EXPECT_FLOAT_EQ(s.preferences.simulationThreshold, 0.05f);
  EXPECT_EQ(s.preferences.bytes[0], 60) << "the file's value is kept for the dialog";
  EXPECT_FALSE(s.preferences.automaticSimulations);
  EXPECT_EQ(s.preferences.maxPreHypothesisQuestions, 3);
}

// The negative height and orientation exercise the sign handling, and the small distinct numbers
// reveal swapped one-byte fields.
LogicalFont sampleFont() {
  LogicalFont f;
  f.height = -13;
  f.width = 7;
  f.escapement = 900;
  f.orientation = -900;
  f.weight = 400;
  f.italic = 1;
  f.underline = 2;
  f.strikeOut = 3;
  f.charSet = 4;
  f.outPrecision = 5;
  f.clipPrecision = 6;
  f.quality = 7;
  f.pitchAndFamily = 0x22;
  f.setFace("Times New Roman");
  return f;
}

TEST(LogicalFontLayout, FieldsAtTheirOffsets) {
  std::uint8_t b[kLogicalFontBytes];
  // A non-zero fill exposes any byte the encoder leaves unwritten, such as the padding after the
  // face name.
  std::fill(std::begin(b), std::end(b), 0xAA);
  encodeLogicalFont(sampleFont(), b);
  const Bytes head(b, b + 18);
  // Five 16-bit numbers, low byte first, then eight single bytes make up the 18. For example 900
  // is 0x0384, stored as 84 03, and -13 is 0xFFF3, stored as F3 FF.
  EXPECT_EQ(head, (Bytes{0xF3, 0xFF, 7, 0, 0x84, 0x03, 0x7C, 0xFC, 0x90, 0x01, 1, 2, 3, 4, 5, 6, 7, 0x22}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 18)), "Times New Roman");
  EXPECT_EQ(b[49], 0) << "the face name fills the record to its end";
  EXPECT_EQ(decodeLogicalFont(b), sampleFont());
}

TEST_F(SettingsFiles, FontsDefaultAndRoundTrip) {
  // False reports the missing file, yet both fonts are usable defaults afterwards.
  EXPECT_FALSE(loadFonts(s));
  EXPECT_EQ(s.fonts.differential.height, 16);
  EXPECT_EQ(s.fonts.patientRecord.height, 14);
  for (const LogicalFont& f : {s.fonts.differential, s.fonts.patientRecord}) {
    EXPECT_EQ(f.pitchAndFamily, 16);
    EXPECT_EQ(f.weight, 0);
    EXPECT_EQ(f.face(), "");
  }

  s.fonts.differential = sampleFont();
  s.fonts.patientRecord = defaultLogicalFont(20);
  s.fonts.patientRecord.setFace("Arial");
  ASSERT_TRUE(saveFonts(s));
  const Bytes file = readBytes(fontsFile());
  ASSERT_EQ(file.size(), std::size_t{kFontsFileBytes});
  EXPECT_EQ(decodeLogicalFont(file.data()), sampleFont()) << "the differential font comes first";

  Session other(ui, dir.path());
  ASSERT_TRUE(loadFonts(other));
  EXPECT_EQ(other.fonts.differential, sampleFont());
  EXPECT_EQ(other.fonts.patientRecord, s.fonts.patientRecord);

  // A short file: the record read whole is taken, the other keeps its default.
  writeBytes(fontsFile(), Bytes(file.begin(), file.begin() + 60));
  // Sixty bytes hold the first 50-byte record and ten bytes of the second. The patient record font
  // was Arial at height 20 before this call, so its default shows that loading resets what it
  // cannot read.
  EXPECT_FALSE(loadFonts(other));
  EXPECT_EQ(other.fonts.differential, sampleFont());
  EXPECT_EQ(other.fonts.patientRecord, defaultLogicalFont(14));
}

// Gives 0 when the file cannot be examined. An unchanged inode tells that no new file was renamed
// over the path, which equal contents alone would not.
ino_t inodeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Both settings files are written beside the old one and renamed over it (a new file each
// time, never the old one truncated), and one the user marked read-only stays as it was.
TEST_F(SettingsFiles, SettingsFilesAreReplacedWholeAndReadOnlyOnesLeftAlone) {
  const struct {
    const char* name;
    fs::path path;
    std::function<bool()> write;
  } files[] = {{"preferences", prf(), [&] { return writePreferences(s); }},
               {"fonts", fontsFile(), [&] { return saveFonts(s); }}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    writeBytes(f.path, Bytes(30, 0xEE));
    // The link keeps the old inode reachable. Writing in place would change what the link reads,
    // while a rename only points the original name at a new file.
    fs::create_hard_link(f.path, dir.path() / "old-version");
    ASSERT_TRUE(f.write());
    EXPECT_EQ(readBytes(dir.path() / "old-version"), Bytes(30, 0xEE)) << "written into the old file";
    EXPECT_NE(readBytes(f.path), Bytes(30, 0xEE));
    // The next round creates a link of the same name, which would fail if this one remained.
    fs::remove(dir.path() / "old-version");

    const Bytes before = readBytes(f.path);
    const ino_t inode = inodeOf(f.path);
    // Renaming over a file needs write permission on the directory, not on the file, so the
    // writers have to honour the read-only mark themselves.
    fs::permissions(f.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Change both settings in memory, so that a write wrongly carried out would alter the bytes
    // compared below.
    s.preferences.bytes[prefbyte::threshold] ^= 1;
    s.fonts.differential.height += 1;
    EXPECT_FALSE(f.write());
    EXPECT_EQ(readBytes(f.path), before);
    EXPECT_EQ(inodeOf(f.path), inode);
    fs::permissions(f.path, fs::perms::owner_write, fs::perm_options::add);
  }
}

// Bold roles replace the weight with 700, and the small role takes three quarters of height and
// width: 16 gives 12, and 10 gives 7 after truncation.
TEST(FontRoles, DerivedFromTheTwoDescriptions) {
  FontTable t;
  t.differential.width = 10;
  t.differential.weight = 400;
  t.patientRecord = sampleFont();
  // The sample is underlined; clearing that ensures the 1 expected for the last role comes from
  // the role itself.
  t.patientRecord.underline = 0;
  const struct {
    FontRole role;
    std::int16_t height, width, weight;
    std::uint8_t underline;
  } cases[] = {
      {FontRole::differential, 16, 10, 400, 0},
      {FontRole::differentialBold, 16, 10, 700, 0},
      {FontRole::differentialSmall, 12, 7, 400, 0},
      {FontRole::patientRecord, -13, 7, 400, 0},
      {FontRole::patientRecordBold, -13, 7, 700, 0},
      {FontRole::patientRecordBoldUnderlined, -13, 7, 700, 1},
  };
  for (const auto& c : cases) {
    const LogicalFont f = fontFor(t, c.role);
    EXPECT_EQ(f.height, c.height) << static_cast<int>(c.role);
    EXPECT_EQ(f.width, c.width) << static_cast<int>(c.role);
    EXPECT_EQ(f.weight, c.weight) << static_cast<int>(c.role);
    EXPECT_EQ(f.underline, c.underline) << static_cast<int>(c.role);
  }
  EXPECT_EQ(fontFor(t, FontRole::patientRecordBold).face(), "Times New Roman");
  t.differential.height = -13;
  // Three quarters of -13 is -9.75, which division cuts towards zero. A right shift would
  // typically round down to -10 instead.
  EXPECT_EQ(fontFor(t, FontRole::differentialSmall).height, -9) << "integer arithmetic truncates";
}

}  // namespace
}  // namespace zorad

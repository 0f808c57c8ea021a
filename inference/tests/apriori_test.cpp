// Site apriori tables: the per-million conversions, CURRENT.APR, applying a table to the frame
// table and getting the compiled priors back, creating, naming, editing and writing tables, and
// the writing of test costs.
#include <gtest/gtest.h>

#include <limits>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/startup.h"
#include "inference/apriori.h"
#include "kb/kb_loader.h"
#include "case/kb_reset.h"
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

// One table record as the tests spell it: the second and third key bytes and the prior. tableFile
// puts the frame code byte in front, so {2, 1, 0.04f} stands for the frame {.2.1.
struct SiteRecord {
  std::uint8_t k1, k2;
  float prior;
};

// Builds a table file in memory: a zero-filled header with the name at its start, then eight bytes
// per record, namely three key bytes, a zero and the little-endian float at offset 4. The name
// must fit in the header, because the copy does not check its length. Records keep the order
// given, so callers list them in key order.
Bytes tableFile(const std::string& name, std::initializer_list<SiteRecord> records) {
  Bytes b(kAprioriHeaderBytes, 0);
  std::copy(name.begin(), name.end(), b.begin());
  for (const auto& r : records) {
    std::uint8_t rec[8] = {kFrameCodeByte, r.k1, r.k2, 0};
    le::putF32(rec + 4, r.prior);
    b.insert(b.end(), rec, rec + 8);
  }
  return b;
}

// Four frames: {.1.1 bayesian 0.01, {.1.2 boolean (logic at offset 4), {.2.1 bayesian 0.0025,
// {.3.5 bayesian 0.5.
class AprioriTables : public ::testing::Test {
protected:
  // These keys belong to frames 0 and 3 of frameFile. setSitePrior takes both the key and the
  // frame index, so a call has to pass a matching pair.
  static constexpr std::uint8_t kPneumonia[3] = {kFrameCodeByte, 1, 1};
  static constexpr std::uint8_t kMi[3] = {kFrameCodeByte, 3, 5};

  // Loads a real framekey.zrd from the temporary directory, because reloadFrameTable reads that
  // file again. frameCount is set by hand and must equal the number of records in frameFile. The
  // block count is taken after the load, so a later difference from baseBlocks comes from the
  // record block alone.
  void SetUp() override {
    fs::create_directories(dir.path() / "ZRDFILES");
    fs::create_directories(dir.path() / "APRITABL");
    writeBytes(dir.path() / "ZRDFILES" / "framekey.zrd", frameFile());
    ASSERT_TRUE(loadKbFile(s, kbfile::framekey, s.kb.framekey));
    s.kb.frameCount = 4;
    baseBlocks = s.registry.count();
  }

  // A frame's index is its position here, so the order of the frame() calls fixes the indexes 0 to
  // 3 used throughout the tests.
  static Bytes frameFile() {
    Bytes file;
    auto frame = [&](std::uint8_t k1, std::uint8_t k2, std::uint8_t kind, float prior, std::int32_t pcode) {
      Bytes r(rec::framekey, 0);
      r[0] = kFrameCodeByte;
      r[1] = k1;
      r[2] = k2;
      r[3] = kind;
      // One field serves two purposes: a float prior for a bayesian frame, a 32-bit logic offset
      // for a boolean one. A table applied without looking at the kind would overwrite the offset.
      if (kind == framekind::bayesian)
        le::putF32(r.data() + rec::framekeyPriorOrPcode, prior);
      else
        le::putS32(r.data() + rec::framekeyPriorOrPcode, pcode);
      file.insert(file.end(), r.begin(), r.end());
    };
    frame(1, 1, framekind::bayesian, 0.01f, 0);
    frame(1, 2, framekind::boolean, 0, 4);
    frame(2, 1, framekind::bayesian, 0.0025f, 0);
    frame(3, 5, framekind::bayesian, 0.5f, 0);
    return file;
  }

  fs::path table(int n) const { return dir.path() / "APRITABL" / aprioriTableFileName(n); }
  void putTable(int n, const Bytes& b) const { writeBytes(table(n), b); }
  // The prior in force, which is the site prior while a table is applied. compiledPrior gives the
  // one from the knowledge base in either case.
  float prior(int f) const { return s.kb.framePrior(static_cast<std::int16_t>(f)); }

  // The order of these members matters: the session is built from ui and dir, so both must be
  // declared before it, and they outlive it on destruction.
  TempDir dir;
  FakeUi ui;
  Session s{ui, dir.path()};
  int baseBlocks = 0;
};

TEST(AprioriPerMillion, ShownAndEntered) {
  const struct {
    float prior;
    long shown;
  } cases[] = {{0.0025f, 2500}, {0.001234f, 1234}, {0.0f, 0}, {1.0f, 1000000}, {0.000001f, 1}, {0.3f, 300000}};
  // The conversion has to round: 0.000001f lies slightly below one millionth, so cutting off the
  // exact product would show 0 instead of 1.
  for (const auto& c : cases) EXPECT_EQ(priorPerMillion(c.prior), c.shown) << c.prior;
  EXPECT_EQ(priorFromPerMillion(1234), 0.001234f);

  // Whatever is entered shows again as entered, although most values have no exact float.
  for (long n = 0; n <= 1000000; ++n)
    if (priorPerMillion(priorFromPerMillion(n)) != n) FAIL() << n << " shows as " << priorPerMillion(priorFromPerMillion(n));
}

// The file holds one signed 16-bit number, low byte first: 7 is stored as 07 00 and -1, meaning no
// table, as FF FF. Reading a missing or one-byte file also gives -1, while setting the number
// fails once the directory is gone.
TEST_F(AprioriTables, CurrentTableNumberFile) {
  EXPECT_EQ(currentAprioriTable(s), -1) << "no file: the compiled priors";
  ASSERT_TRUE(setCurrentAprioriTable(s, 7));
  EXPECT_EQ(readBytes(dir.path() / "APRITABL" / "CURRENT.APR"), (Bytes{7, 0}));
  EXPECT_EQ(currentAprioriTable(s), 7);
  ASSERT_TRUE(setCurrentAprioriTable(s, -1));
  EXPECT_EQ(readBytes(dir.path() / "APRITABL" / "CURRENT.APR"), (Bytes{0xFF, 0xFF}));
  EXPECT_EQ(currentAprioriTable(s), -1);

  writeBytes(dir.path() / "APRITABL" / "CURRENT.APR", {3});
  EXPECT_EQ(currentAprioriTable(s), -1) << "a file too short for the number";
  fs::remove_all(dir.path() / "APRITABL");
  EXPECT_FALSE(setCurrentAprioriTable(s, 2));
}

TEST_F(AprioriTables, ApplyExchangesPriorsAndReloadRestoresThem) {
  // A boolean frame and a key that names no frame, beside one bayesian frame.
  putTable(0, tableFile("Site", {{1, 2, 0.3f}, {2, 1, 0.04f}, {9, 9, 0.7f}}));
  // Applying swaps values between record and frame. For {.2.1 the frame takes 0.04 and record 1
  // receives 0.0025, which is how the compiled prior survives without a second copy of the frame
  // table.
  ASSERT_TRUE(applyAprioriTable(s, 0));
  const AprioriState& a = s.apriori;
  EXPECT_EQ(a.residentTable, 0);
  ASSERT_EQ(a.count, 3);
  EXPECT_EQ(prior(2), 0.04f);
  EXPECT_EQ(a.recordPrior(1), 0.0025f) << "the record keeps the compiled prior";
  EXPECT_EQ(a.recordPrior(2), 0.7f) << "a record naming no frame stays as read";
  EXPECT_EQ(s.kb.framePcodeOffset(1), 4) << "a boolean frame's logic offset is no prior";
  EXPECT_EQ(a.recordPrior(0), 0.3f);
  EXPECT_EQ(prior(0), 0.01f);
  EXPECT_EQ(compiledPrior(s, 2), 0.0025f);
  // No record names frame 0, so its compiled prior is the one in the frame table itself.
  EXPECT_EQ(compiledPrior(s, 0), 0.01f);

  // Re-applying through a reload does not swap the site priors back out.
  ASSERT_TRUE(reloadFrameTable(s, 0));
  // The records held 0.0025 before this reload. Swapping them in a second time would have put that
  // value back in force, so the site prior must come from the table file again.
  EXPECT_EQ(prior(2), 0.04f);
  EXPECT_EQ(a.recordPrior(1), 0.0025f);
  EXPECT_EQ(s.registry.count(), baseBlocks + 1);

  ASSERT_TRUE(reloadFrameTable(s, -1));
  EXPECT_EQ(prior(2), 0.0025f);
  EXPECT_EQ(a.residentTable, -1);
  EXPECT_EQ(a.records, nullptr);
  EXPECT_EQ(s.registry.count(), baseBlocks) << "the record block is freed";
  EXPECT_TRUE(ui.messages.empty()) << ::testing::PrintToString(ui.texts());
}

TEST_F(AprioriTables, ADamagedPriorRefusesTheTable) {
  // A site prior must lie strictly between 0 and 1; the table is refused whole, before any of
  // its priors is taken, and the message names the file and the record.
  for (float damaged : {5.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), -0.5f, 0.0f}) {
    // Cleared on each pass so that the count of one message below belongs to this value alone.
    ui.clear();
    putTable(3, tableFile("Site", {{2, 1, 0.04f}, {3, 5, damaged}}));
    EXPECT_FALSE(applyAprioriTable(s, 3)) << damaged;
    // Record 0 is valid and comes before the damaged one. Its frame still has 0.0025, which shows
    // that the check runs over the table before the first exchange. NaN is among the values
    // because it fails every ordered comparison, so a test for "too low or too high" would let it
    // through.
    EXPECT_EQ(prior(2), 0.0025f) << damaged;
    EXPECT_EQ(prior(3), 0.5f) << damaged;
    EXPECT_EQ(s.apriori.records, nullptr);
    EXPECT_EQ(s.registry.count(), baseBlocks);
    ASSERT_EQ(ui.messages.size(), 1u) << damaged;
    EXPECT_EQ(ui.messages[0].text,
              "The knowledge base is damaged: TABLE003.APR, record 1: a prior out of its range. The table is not applied.");
  }
  // A record naming no bayesian frame holds no prior to check.
  putTable(3, tableFile("Site", {{1, 2, 7.0f}, {9, 9, 7.0f}}));
  EXPECT_TRUE(applyAprioriTable(s, 3));
}

TEST_F(AprioriTables, ASitePriorIsAProbability) {
  // Both ends are excluded: 0 and 1000000 per million would be the priors 0 and 1. A refused entry
  // changes neither the frame nor the record count, and 999999 is the highest value accepted.
  for (long perMillion : {0L, -5L, 1000000L, 5000000L}) {
    EXPECT_FALSE(setSitePrior(s, kMi, perMillion, 3)) << perMillion;
    EXPECT_EQ(prior(3), 0.5f) << perMillion;
    EXPECT_EQ(s.apriori.count, 0) << perMillion;
  }
  EXPECT_TRUE(setSitePrior(s, kMi, 999999, 3));
  EXPECT_EQ(prior(3), priorFromPerMillion(999999));
}

TEST_F(AprioriTables, ReloadWithoutTheFrameFileStillKeepsTheCompiledPriors) {
  putTable(0, tableFile("Site", {{2, 1, 0.04f}}));
  putTable(1, tableFile("Other", {{2, 1, 0.06f}}));
  ASSERT_TRUE(applyAprioriTable(s, 0));
  // framekey.zrd no longer matches the loaded table, so it is not read again.
  Bytes grown = frameFile();
  // One extra record makes the file longer than the four frames loaded.
  grown.resize(grown.size() + rec::framekey);
  writeBytes(dir.path() / "ZRDFILES" / "framekey.zrd", grown);

  // False reports that the frame file was not read again, yet the change of table still takes
  // place. The first table's exchange has to be undone before the second is applied. Otherwise the
  // new record would keep 0.04, the first site prior, as the compiled one.
  EXPECT_FALSE(reloadFrameTable(s, 1));
  EXPECT_EQ(prior(2), 0.06f);
  EXPECT_EQ(compiledPrior(s, 2), 0.0025f) << "not the first table's site prior";
  EXPECT_FALSE(reloadFrameTable(s, -1));
  EXPECT_EQ(prior(2), 0.0025f);
}

TEST_F(AprioriTables, TablesWithoutRecords) {
  const struct {
    const char* what;
    bool present;
    std::size_t bytes;
    int resident;
  } cases[] = {
      {"missing file", false, 0, -1},
      {"header only", true, kAprioriHeaderBytes, 4},
      {"short header", true, 10, 4},
      {"part of one record", true, kAprioriHeaderBytes + 7, 4},
  };
  // All four cases succeed with no records and no message. An existing file becomes the resident
  // table even when it is shorter than its header, whereas a missing one leaves -1. Seven bytes
  // after the header are one short of a record and are ignored.
  for (const auto& c : cases) {
    fs::remove(table(4));
    if (c.present) putTable(4, Bytes(c.bytes, 'a'));
    ASSERT_TRUE(applyAprioriTable(s, 4)) << c.what;
    EXPECT_EQ(s.apriori.residentTable, c.resident) << c.what;
    EXPECT_EQ(s.apriori.count, 0) << c.what;
    EXPECT_EQ(s.apriori.records, nullptr) << c.what;
    EXPECT_EQ(prior(0), 0.01f) << c.what;
  }
  EXPECT_EQ(s.registry.count(), baseBlocks);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AprioriTables, AltKeyShowsEachRecordsFrame) {
  putTable(0, tableFile("Site", {{2, 1, 0.04f}, {9, 9, 0.7f}}));
  ui.alt = true;
  ASSERT_TRUE(applyAprioriTable(s, 0));
  ASSERT_EQ(ui.messages.size(), 2u);
  // The message gives the three key bytes in decimal, then the index of the frame found. A key
  // that names no frame shows a negative number, so the second check compares just the start of
  // the text.
  EXPECT_EQ(ui.messages[0].text, "123.2.1=2");
  EXPECT_EQ(ui.messages[0].caption, "Zorad Application");
  EXPECT_EQ(ui.messages[1].text.rfind("123.9.9=-", 0), 0u) << ui.messages[1].text;
  EXPECT_EQ(prior(2), 0.04f);
}

TEST_F(AprioriTables, OutOfMemoryForTheRecords) {
  putTable(0, tableFile("Site", {{2, 1, 0.04f}}));
  while (s.registry.count() < MemoryRegistry::kCapacity) ASSERT_NE(s.registry.allocBlock(1), nullptr);
  ui.clear();

  // With the registry full, the record block cannot be allocated. The table must then not become
  // resident and no prior may change, since there would be nowhere to keep the compiled values.
  EXPECT_FALSE(applyAprioriTable(s, 0));
  EXPECT_TRUE(ui.saw("Out of memory! (SiteApriori)"));
  EXPECT_EQ(s.apriori.residentTable, -1);
  EXPECT_EQ(prior(2), 0.0025f);

  ui.clear();
  EXPECT_FALSE(setSitePrior(s, kMi, 200000, 3));
  EXPECT_TRUE(ui.saw("Out of memory! (SiteApriori)"));
  EXPECT_EQ(prior(3), 0.5f) << "a prior whose compiled value cannot be kept is not changed";
}

TEST_F(AprioriTables, CreateNumbersNamesAndCopiesTables) {
  // A base of -1 means none, so the new file is a bare header with the name. The return value is
  // the table's number.
  EXPECT_EQ(createAprioriTable(s, "Local Apriori Table", -1), 0);
  Bytes expected(kAprioriHeaderBytes, 0);
  const std::string local = "Local Apriori Table";
  std::copy(local.begin(), local.end(), expected.begin());
  EXPECT_EQ(readBytes(table(0)), expected);

  putTable(0, tableFile("Base", {{2, 1, 0.04f}, {9, 9, 0.7f}}));
  putTable(1, tableFile("One", {}));
  putTable(2, tableFile("Two", {}));
  const std::string longName(40, 'x');
  // Numbers 0 to 2 are taken, so this becomes 3. The records of table 0 are copied byte for byte,
  // including {9, 9}, which names no frame. The 40-character name is cut to 31 so that byte 31 can
  // hold the terminating zero.
  ASSERT_EQ(createAprioriTable(s, longName, 0), 3);
  const Bytes made = readBytes(table(3));
  const Bytes base = readBytes(table(0));
  ASSERT_EQ(made.size(), base.size());
  EXPECT_TRUE(std::equal(base.begin() + kAprioriHeaderBytes, base.end(), made.begin() + kAprioriHeaderBytes));
  std::string name;
  ASSERT_TRUE(readTableName(s, 3, name));
  EXPECT_EQ(name, std::string(31, 'x'));
  EXPECT_EQ(made[31], 0);

  EXPECT_EQ(aprioriTableNames(s), (std::vector<std::string>{"Base", "One", "Two", name}));
  fs::remove(table(1));
  EXPECT_EQ(aprioriTableNames(s), (std::vector<std::string>{"Base"})) << "the list stops at a gap";
  // Table 1 was removed while 2 and 3 remain, so numbering fills the gap rather than continuing
  // after the highest number.
  EXPECT_EQ(createAprioriTable(s, "Gap", 7), 1) << "the first free number, and a missing base adds nothing";
  EXPECT_EQ(readBytes(table(1)).size(), std::size_t{kAprioriHeaderBytes});

  fs::remove_all(dir.path() / "APRITABL");
  EXPECT_EQ(createAprioriTable(s, "Nowhere", -1), -1);
}

TEST_F(AprioriTables, TableNames) {
  Bytes full(kAprioriHeaderBytes, 'N');  // a damaged header without its terminator
  full.push_back(0);
  putTable(0, full);
  putTable(1, Bytes{'a', 'b'});
  std::string name = "unchanged";
  // A failed read must leave the caller's string as it was.
  EXPECT_FALSE(readTableName(s, 5, name));
  EXPECT_EQ(name, "unchanged");
  ASSERT_TRUE(readTableName(s, 0, name));
  // The read stops after 32 characters even without a terminating zero, and a file shorter than
  // the header gives the characters it has.
  EXPECT_EQ(name, std::string(32, 'N'));
  ASSERT_TRUE(readTableName(s, 1, name));
  EXPECT_EQ(name, "ab");
}

TEST_F(AprioriTables, SitePriorsAreKeptSortedAndWritten) {
  putTable(0, tableFile("Site", {{2, 1, 0.04f}, {7, 7, 0.1f}, {8, 8, 0.2f}, {9, 9, 0.7f}}));
  ASSERT_TRUE(applyAprioriTable(s, 0));
  const AprioriState& a = s.apriori;

  // Frames 0 and 3 have no record yet, so these two calls insert one each, taking the count from 4
  // to 6. The third call finds the record of {.2.1 and changes just the frame's prior; storing the
  // old value again would replace 0.0025 with 0.04.
  ASSERT_TRUE(setSitePrior(s, kPneumonia, 1234, 0));
  ASSERT_TRUE(setSitePrior(s, kMi, 200000, 3));
  ASSERT_TRUE(setSitePrior(s, s.kb.frameKey(2), 50000, 2));
  EXPECT_EQ(s.registry.count(), baseBlocks + 1) << "the grown block replaces the old one";
  ASSERT_EQ(a.count, 6);
  const std::uint8_t order[6][2] = {{1, 1}, {2, 1}, {3, 5}, {7, 7}, {8, 8}, {9, 9}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(a.recordKey(i)[1], order[i][0]) << i;
    EXPECT_EQ(a.recordKey(i)[2], order[i][1]) << i;
  }
  EXPECT_EQ(prior(0), 0.001234f);
  EXPECT_EQ(prior(2), 0.05f);
  EXPECT_EQ(prior(3), 0.2f);
  EXPECT_EQ(compiledPrior(s, 0), 0.01f);
  EXPECT_EQ(compiledPrior(s, 2), 0.0025f) << "an existing record keeps the compiled prior";
  EXPECT_EQ(compiledPrior(s, 3), 0.5f);

  ASSERT_TRUE(writeAprioriTable(s, 0));
  // The records in memory hold compiled priors, so the values written must come from the frames.
  // The file shrinks from four records to three, and old bytes left at its end would be read back
  // as records.
  EXPECT_EQ(readBytes(table(0)), tableFile("Site", {{1, 1, 0.001234f}, {2, 1, 0.05f}, {3, 5, 0.2f}}))
      << "the header stays, keys naming no frame are left out and the file ends after the last record";

  ASSERT_TRUE(reloadFrameTable(s, 0));
  EXPECT_EQ(prior(0), 0.001234f);
  EXPECT_EQ(prior(3), 0.2f);
  EXPECT_EQ(compiledPrior(s, 3), 0.5f);
  ASSERT_TRUE(reloadFrameTable(s, -1));
  EXPECT_EQ(prior(3), 0.5f);
}

TEST_F(AprioriTables, FirstSitePriorWithoutATable) {
  // Setting a prior works with no table applied: the first record is created to keep the compiled
  // 0.5. Writing, however, needs an existing table file and does not create one.
  ASSERT_TRUE(setSitePrior(s, kMi, 300000, 3));
  ASSERT_EQ(s.apriori.count, 1);
  EXPECT_EQ(s.apriori.recordPrior(0), 0.5f);
  EXPECT_EQ(prior(3), 0.3f);

  EXPECT_FALSE(writeAprioriTable(s, 0)) << "no such table file";
  EXPECT_FALSE(fs::exists(table(0)));
}

TEST_F(AprioriTables, TestCostsWrittenOverTheFile) {
  const Bytes costs = {0, 1, 10, 0, 0, 2, 20, 0, 1, 0, 30, 0};
  writeBytes(dir.path() / "ZRDFILES" / "dfcost.zrd", costs);
  ASSERT_TRUE(loadKbFile(s, kbfile::dfcost, s.kb.dfcost));
  s.kb.setTestCost(1, 250);
  ASSERT_TRUE(writeTestCosts(s));
  Bytes expected = costs;
  // Entries are four bytes long with the cost in the last two, so the cost of entry 1 is at byte
  // 6, where 250 replaces 20.
  le::putS16(expected.data() + 6, 250);
  EXPECT_EQ(readBytes(dir.path() / "ZRDFILES" / "dfcost.zrd"), expected);
  EXPECT_EQ(ui.beeps, 0);

  // Written beside the old file: a link to the old one still reads the old bytes.
  fs::create_hard_link(dir.path() / "ZRDFILES" / "dfcost.zrd", dir.path() / "old-costs");
  s.kb.setTestCost(1, 260);
  ASSERT_TRUE(writeTestCosts(s));
  // The link still shows 250 although 260 has been written, so the write replaced the directory
  // entry instead of changing the old file's contents.
  EXPECT_EQ(readBytes(dir.path() / "old-costs"), expected);
  // One the user marked read-only stays as it was.
  fs::permissions(dir.path() / "ZRDFILES" / "dfcost.zrd", fs::perms::owner_read);
  s.kb.setTestCost(1, 270);
  EXPECT_FALSE(writeTestCosts(s));
  le::putS16(expected.data() + 6, 260);
  EXPECT_EQ(readBytes(dir.path() / "ZRDFILES" / "dfcost.zrd"), expected);
  // Memory still held 270 after the refused write. This puts back 250, the value checked at the
  // end of the test.
  s.kb.setTestCost(1, 250);

  fs::remove(dir.path() / "ZRDFILES" / "dfcost.zrd");
  EXPECT_FALSE(writeTestCosts(s));
  // One beep in total for the two refused writes, the read-only file and the missing one. The
  // missing file is not created.
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_FALSE(fs::exists(dir.path() / "ZRDFILES" / "dfcost.zrd"));
  EXPECT_EQ(s.kb.testCost(1), 250) << "the new cost stays in force";
}

// The start-up load and every reset put the table named in CURRENT.APR in force.
TEST(AprioriAtStartUp, CurrentTableInForceAfterLoadAndReset) {
  TempDir dir;
  test::KbFiles::small().write(dir.path());
  fs::create_directories(dir.path() / "APRITABL");
  writeBytes(dir.path() / "APRITABL" / "TABLE000.APR", tableFile("Clinic", {{1, 1, 0.2f}}));
  writeBytes(dir.path() / "APRITABL" / "CURRENT.APR", {0, 0});
  FakeUi ui;
  Session s(ui, dir.path());
  ASSERT_TRUE(startUp(s)) << ::testing::PrintToString(ui.texts());
  const std::int16_t pneumonia = 0;
  EXPECT_EQ(s.kb.framePrior(pneumonia), 0.2f);

  // Changes the frame directly, bypassing setSitePrior, so no record knows of 0.9. The reset must
  // discard it by loading the frame table again before the table is applied; otherwise 0.9 would
  // be kept as the compiled prior in place of 0.01.
  s.kb.setFramePrior(pneumonia, 0.9f);
  ASSERT_TRUE(resetKnowledgeBase(s, true));
  EXPECT_EQ(s.kb.framePrior(pneumonia), 0.2f);
  EXPECT_EQ(compiledPrior(s, pneumonia), 0.01f);
}

}  // namespace
}  // namespace zorad

// The snapshot files: the start-up disk test with its failures, and the snapshot of the tables
// and finding lists written and read back, refusing files that do not fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "case/snapshot.h"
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

// Three codes, two frames and four item slots in memory, each table filled with its own bytes.
// dvalue holds two bytes past its last record, as a loaded file of odd size does.
class SnapshotFiles : public ::testing::Test {
protected:
  void SetUp() override {
    KnowledgeBase& kb = s.kb;
    kb.codeCount = 3;
    kb.frameCount = 2;
    kb.slotCount = 4;
    fill(kb.dvalue, 3 * rec::dvalue + 2, 1);
    fill(kb.framekey, 2 * rec::framekey, 2);
    fill(kb.itemflag, 4 * rec::itemflag, 3);
    fill(kb.itemsens, 4 * rec::itemsens, 4);
    fill(kb.itemspec, 4 * rec::itemspec, 5);
    s.work.findingList = s.registry.allocBlock(kFindingListBytes);
    for (std::uint32_t i = 0; i < kFindingListBytes; ++i) s.work.findingList[i] = static_cast<std::uint8_t>(i * 7);
  }

  void fill(KbTable& t, std::uint32_t size, std::uint8_t seed) {
    t.data = s.registry.allocBlock(size + 1);
    t.size = size;
    for (std::uint32_t i = 0; i < size; ++i) t.data[i] = static_cast<std::uint8_t>(seed * 31 + i);
  }

  struct Table {
    const char* file;
    KbTable* table;
    std::uint32_t bytes;  // count x record size
  };
  std::vector<Table> tables() {
    KnowledgeBase& kb = s.kb;
    return {{"dvalue.tmp", &kb.dvalue, 18},
            {"framekey.tmp", &kb.framekey, 68},
            {"itemflag.tmp", &kb.itemflag, 16},
            {"itemsens.tmp", &kb.itemsens, 16},
            {"itemspec.tmp", &kb.itemspec, 16}};
  }
  static Bytes contents(const KbTable& t, std::uint32_t bytes) { return Bytes(t.data, t.data + bytes); }
  Bytes list(std::uint32_t bytes) const { return Bytes(s.work.findingList, s.work.findingList + bytes); }
  void scramble() {
    for (const Table& t : tables()) std::fill(t.table->data, t.table->data + t.table->size, 0xEE);
    std::fill(s.work.findingList, s.work.findingList + kFindingListBytes, 0xDD);
  }
  fs::path file(const char* name) const { return dir.path() / name; }

  TempDir dir;
  FakeUi ui;
  Session s{ui, dir.path()};
};

TEST_F(SnapshotFiles, DiskTestWritesTheSevenFilesAtFullSize) {
  ASSERT_TRUE(testSnapshotDisk(s));
  EXPECT_TRUE(s.snapshot.diskUsable);
  for (const Table& t : tables())
    EXPECT_EQ(readBytes(file(t.file)), contents(*t.table, t.bytes)) << t.file << ": whole records only";
  EXPECT_EQ(readBytes(file("listbuf.tmp")), list(kFindingListBytes));
  EXPECT_EQ(readBytes(file("listbuft.tmp")), list(kFindingListBytes));

  s.work.findingList = nullptr;  // before the working lists exist the files are still full size
  ASSERT_TRUE(testSnapshotDisk(s));
  EXPECT_EQ(readBytes(file("listbuft.tmp")), Bytes(kFindingListBytes, 0));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SnapshotFiles, DiskTestFailureMakesTheDiskUnusable) {
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"a folder where a file goes", [&] { fs::create_directory(file("itemspec.tmp")); }},
      {"a full disk",
       [&] {
         if (fs::exists("/dev/full")) fs::create_symlink("/dev/full", file("listbuft.tmp"));
         else fs::create_directory(file("listbuft.tmp"));
       }},
      {"no installation directory", [&] { fs::remove_all(dir.path()); }},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove_all(dir.path(), ec);
    fs::create_directories(dir.path());
    c.damage();
    s.snapshot.diskUsable = true;
    EXPECT_FALSE(testSnapshotDisk(s)) << c.what;
    EXPECT_FALSE(s.snapshot.diskUsable) << c.what;
  }
  EXPECT_TRUE(ui.messages.empty()) << "the test is silent; the commands tell the user later";
}

TEST_F(SnapshotFiles, SnapshotBringsBackTablesAndFindings) {
  const Bytes findings = list(3 * kFindingEntryBytes);
  std::vector<Bytes> before;
  for (const Table& t : tables()) before.push_back(contents(*t.table, t.table->size));

  ASSERT_TRUE(writeSnapshot(s, 3));
  EXPECT_EQ(readBytes(file("listbuf.tmp")), findings) << "the finding list at its current size";
  EXPECT_FALSE(fs::exists(file("listbuft.tmp")));

  scramble();
  EXPECT_EQ(readSnapshot(s), 3);
  const std::vector<Table> all = tables();
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Table& t = all[i];
    EXPECT_EQ(contents(*t.table, t.bytes), Bytes(before[i].begin(), before[i].begin() + t.bytes)) << t.file;
  }
  EXPECT_EQ(list(3 * kFindingEntryBytes), findings);

  // The remaining findings of a step.
  ASSERT_TRUE(writeRemainingFindings(s, 2));
  const Bytes remaining = list(2 * kFindingEntryBytes);
  std::fill(s.work.findingList, s.work.findingList + kFindingListBytes, 0x11);
  EXPECT_EQ(readRemainingFindings(s), 2);
  EXPECT_EQ(list(2 * kFindingEntryBytes), remaining);

  ASSERT_TRUE(writeSnapshot(s, 0));
  EXPECT_EQ(readSnapshot(s), 0) << "an empty finding list";
  EXPECT_FALSE(writeSnapshot(s, 501)) << "more entries than the list holds";
  EXPECT_FALSE(writeRemainingFindings(s, -1));
}

TEST_F(SnapshotFiles, DamagedSnapshotStopsWhereItFails) {
  const struct {
    const char* what;
    const char* name;
    std::size_t size;  // 0: remove the file
    int restoredTables;
  } cases[] = {
      {"frame table of another size", "framekey.tmp", 69, 1},
      {"item table missing", "itemsens.tmp", 0, 3},
      {"finding list larger than the list", "listbuf.tmp", kFindingListBytes + kFindingEntryBytes, 5},
  };
  const std::vector<Table> all = tables();
  for (const auto& c : cases) {
    ASSERT_TRUE(writeSnapshot(s, 4)) << c.what;
    std::vector<Bytes> saved;
    for (const Table& t : tables()) saved.push_back(contents(*t.table, t.bytes));
    if (c.size) writeBytes(file(c.name), Bytes(c.size, 0x42));
    else fs::remove(file(c.name));

    scramble();
    EXPECT_EQ(readSnapshot(s), -1) << c.what;
    for (int i = 0; i < 5; ++i) {
      const Table& t = all[i];
      if (i < c.restoredTables)
        EXPECT_EQ(contents(*t.table, t.bytes), saved[i]) << c.what << ": " << t.file << " was read";
      else
        EXPECT_EQ(contents(*t.table, t.bytes), Bytes(t.bytes, 0xEE)) << c.what << ": " << t.file << " untouched";
    }
    EXPECT_EQ(list(kFindingListBytes), Bytes(kFindingListBytes, 0xDD)) << c.what;
    // Back to sound tables for the next case.
    for (std::size_t i = 0; i < saved.size(); ++i) std::copy(saved[i].begin(), saved[i].end(), all[i].table->data);
  }
}

}  // namespace
}  // namespace zorad

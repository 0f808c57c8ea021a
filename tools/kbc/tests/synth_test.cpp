// The synthetic knowledge base: every table at its limit, frames nested 16 levels deep, and the
// program's start-up load accepts it.
#include <gtest/gtest.h>

#include <functional>

#include "app/startup.h"
#include "kb/kb_loader.h"
#include "app/session.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"
#include "tools/kbc/kb_install.h"
#include "tools/kbc/kb_synth.h"

namespace zorad::kbc {
namespace {

TEST(SyntheticKnowledgeBase, FillsEveryTableAndLoads) {
  CompiledKb kb;
  Diagnostics diags;
  ASSERT_TRUE(compileKnowledgeBase(synthesizeSource(), kb, diags)) << diags.text();

  // Files of one record per code or slot are bounded by their parallel tables; all others lie
  // within one record of 65,535 bytes.
  const std::map<std::string, std::uint32_t> within = {
      {"dcode.zrd", 6},    {"dvalue.zrd", 6},    {"dcaller.zrd", 6},   {"itemnum.zrd", 4},
      {"itemflag.zrd", 4}, {"itemsens.zrd", 4},  {"itemspec.zrd", 4},  {"codetxt.zrd", 4},
      {"ifinfo.zrd", 10},  {"bininfo.zrd", 12},  {"framekey.zrd", 34}, {"dtrelkey.zrd", 6},
      {"dtreltxt.zrd", 2}};
  for (const auto& [name, record] : within) {
    const auto size = kb.files.at(name).size();
    EXPECT_LE(size, 65535u) << name;
    EXPECT_GT(size + record, 65535u) << name << " holds " << size << " bytes";
  }
  EXPECT_GT(kb.files.at("pcode.zrd").size(), 63000u);
  EXPECT_LE(kb.files.at("pcode.zrd").size(), 65535u);
  EXPECT_GT(kb.files.at("dtxt.zrd").size(), 319000u);
  EXPECT_LE(kb.files.at("dtxt.zrd").size(), 320000u);
  EXPECT_GT(kb.files.at("kwtxt.zrd").size(), 60000u);

  zorad::test::TempDir dir;
  std::string error;
  ASSERT_TRUE(installKnowledgeBase(kb, dir.path(), error)) << error;
  zorad::test::FakeUi ui;
  Session s(ui, dir.path());
  ASSERT_TRUE(startUp(s));
  EXPECT_TRUE(ui.messages.empty()) << ::testing::PrintToString(ui.texts());
  const KnowledgeBase& k = s.kb;
  EXPECT_EQ(k.codeCount, 10922);
  EXPECT_EQ(k.frameCount, 1927);
  EXPECT_EQ(k.slotCount, 16383);
  EXPECT_GE(k.ageCode, 0);
  EXPECT_GE(k.femaleCode, 0);

  // The deepest nesting: 16 levels below the first frame.
  std::function<int(std::int16_t)> depth = [&](std::int16_t f) {
    int d = 0;
    for (int i = 0; i < k.frameItemCount(f); ++i) {
      const std::int16_t c = k.itemCodeIndex(k.frameFirstSlot(f) + i);
      if (k.isFrameCode(c)) d = std::max(d, 1 + depth(k.frameOfCode(c)));
    }
    return d;
  };
  EXPECT_EQ(depth(0), 16);
}

}  // namespace
}  // namespace zorad::kbc

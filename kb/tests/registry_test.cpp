// The memory registry's bookkeeping and misuse messages, and the counting wait cursor.
#include <gtest/gtest.h>

#include "kb/registry.h"
#include "tests/support/fake_ui.h"

namespace zorad {
namespace {

// Exercises the memory registry and the messenger it reports through, with a fake UI recording
// what a user would see. Blocks are registered when allocated and dropped when disposed of, and
// misuse yields a message while the count stays put. The last two tests use the messenger alone,
// for its nested wait cursor and its message texts.
class RegistryTest : public ::testing::Test {
protected:
  // Members are built in this order, and each one needs the one before it.
  test::FakeUi ui;
  Messenger messenger{ui};
  MemoryRegistry registry{messenger};
};

TEST_F(RegistryTest, BlocksAreZeroedRegisteredAndFreed) {
  std::uint8_t* a = registry.allocBlock(100);
  // A request for 0 bytes still yields a block of its own that counts and must be freed.
  std::uint8_t* b = registry.allocBlock(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a[99], 0);
  EXPECT_EQ(registry.count(), 2);
  registry.disposeBlock(a);
  EXPECT_EQ(registry.count(), 1);
  EXPECT_EQ(registry.handles().front(), registry.handleOfPointer(b)) << "later handles move down";
  EXPECT_TRUE(ui.messages.empty());
  registry.releaseAll();
  EXPECT_EQ(registry.count(), 0);
  // The high-water mark: it keeps the peak of two blocks after everything is released.
  EXPECT_EQ(registry.largestCount(), 2);
}

TEST_F(RegistryTest, MisuseIsReportedAndChangesNothing) {
  registry.allocBlock(8);
  registry.disposeBlock(nullptr);
  int unknown = 0;
  // The address of a local variable was never registered, so it is reported instead of freed.
  registry.disposeBlock(&unknown);
  registry.unregisterHandle(9999);
  EXPECT_EQ(registry.count(), 1);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].text, "Zorad attempted to dispose of a null pointer.");
  EXPECT_EQ(ui.messages[1].text, "Zorad is attempting to dispose of a pointer it can't find");
  EXPECT_EQ(ui.messages[2].text, "Zorad is attempting to dispose of a pointer it can't find");
  EXPECT_EQ(ui.messages[0].caption, "Zorad Application");
}

TEST_F(RegistryTest, TheTwoThousandthBlockWarnsAndNoMoreAreTaken) {
  for (int i = 0; i < MemoryRegistry::kCapacity - 1; ++i) ASSERT_NE(registry.allocBlock(1), nullptr);
  EXPECT_TRUE(ui.messages.empty());
  // The block that fills the table is still handed out along with the warning; only the next
  // request gets nullptr.
  EXPECT_NE(registry.allocBlock(1), nullptr);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Zorad has allocated too many pointers");
  EXPECT_EQ(registry.allocBlock(1), nullptr);
  EXPECT_EQ(registry.count(), MemoryRegistry::kCapacity);
}

TEST(WaitCursor, CountsNestedRequests) {
  test::FakeUi ui;
  Messenger m(ui);
  m.setWaitCursor(1);
  m.setWaitCursor(1);
  m.setWaitCursor(0);
  // Two requests and one release leave a depth of 1, so the cursor stays.
  EXPECT_TRUE(ui.waitShown);
  m.setWaitCursor(0);
  EXPECT_FALSE(ui.waitShown);
  m.setWaitCursor(1);
  m.setWaitCursor(1);
  // 2 drops the whole count at once, where 0 would take off only one of the two levels.
  m.setWaitCursor(2);
  EXPECT_FALSE(ui.waitShown);
  EXPECT_EQ(m.waitDepth(), 0);
}

TEST(Messages, UndefinedCodeAndNumberTexts) {
  test::FakeUi ui;
  Messenger m(ui);
  // All eight bytes are printed in decimal, zeros included, and 255 shows that they are read as
  // unsigned.
  const std::uint8_t entry[8] = {1, 5, 3, 0, 0, 0, 255, 2};
  m.reportUndefinedCode(entry);
  // The number and text are joined without a separator, so the caller supplies the leading blank.
  m.showNumberMessage(42, " findings");
  EXPECT_EQ(ui.messages[0].text,
            "Zorad is skipping an item it is unable to find in the current knowledge base. (The "
            "undefined code is: 1.5.3.0.0.0.255.2).");
  EXPECT_EQ(ui.messages[1].text, "42 findings");
  Answer a = m.askQuestion(MessageOwner::mainWindow, "Save?");
  EXPECT_EQ(a, Answer::yes);
  EXPECT_EQ(ui.messages[2].caption, " ");
  EXPECT_EQ(ui.messages[2].icon, MessageIcon::question);
}

}  // namespace
}  // namespace zorad

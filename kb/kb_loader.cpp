#include "kb/kb_loader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "case/snapshot.h"
#include "inference/apriori.h"
#include "inference/preferences.h"
#include "kb/session.h"
#include "lexicon/keyword_dictionary.h"

namespace zorad {
namespace {

// The size of an open file, or -1.
long fileSize(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
  return size;
}

struct FileCloser {
  std::FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

void stopMessage(Session& s, const std::string& text) { s.messenger.showUncaptioned(text, MessageIcon::stop); }

// Message 511 for a file that could not be read whole.
void readErrorMessage(Session& s, const std::string& shown) {
  s.messenger.showUncaptioned(formatMessage(stringTableText(511).data(), shown.c_str()), MessageIcon::exclamation);
}

}  // namespace

bool loadKbFile(Session& s, const char* name, KbTable& out) {
  const auto path = s.paths.kbPath(name);
  const std::string shown = InstallPaths::display(path);
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    stopMessage(s, formatMessage(stringTableText(508).data(), errno, shown.c_str()));
    return false;
  }
  FileCloser closer{f};
  long size = fileSize(f);
  if (size < 0) {
    readErrorMessage(s, shown);
    return false;
  }
  if (static_cast<unsigned long>(size) > kMaxKbFileSize) {
    stopMessage(s, formatMessage(stringTableText(509).data(), shown.c_str(), shown.c_str(),
                                 static_cast<long>(kMaxKbFileSize)));
    return false;
  }
  std::uint8_t* block = s.registry.allocBlock(static_cast<std::uint32_t>(size) + 1);
  if (!block) {
    stopMessage(s, std::string(stringTableText(510)));
    return false;
  }
  std::size_t got = std::fread(block, 1, static_cast<std::size_t>(size), f);
  if (got != static_cast<std::size_t>(size)) {
    s.registry.disposeBlock(block);
    readErrorMessage(s, shown);
    return false;
  }
  out.data = block;
  out.size = static_cast<std::uint32_t>(size);
  return true;
}

bool reloadKbFile(Session& s, const char* name, KbTable& table, std::uint32_t expected) {
  const auto path = s.paths.kbPath(name);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  FileCloser closer{f};
  long size = fileSize(f);
  if (size < 0 || static_cast<unsigned long>(size) != expected || expected > table.size) return false;
  if (std::fread(table.data, 1, expected, f) != expected) {
    readErrorMessage(s, InstallPaths::display(path));
    return false;
  }
  return true;
}

bool readWholeFile(Session& s, const char* name, std::uint8_t* buffer, std::uint32_t capacity) {
  const auto path = s.paths.kbPath(name);
  const std::string shown = InstallPaths::display(path);
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    stopMessage(s, formatMessage(stringTableText(512).data(), errno, shown.c_str()));
    return false;
  }
  FileCloser closer{f};
  long size = fileSize(f);
  // A file larger than the block it is read into would overrun it: refused as a failed read.
  if (size < 0 || static_cast<unsigned long>(size) > capacity ||
      std::fread(buffer, 1, static_cast<std::size_t>(size), f) != static_cast<std::size_t>(size)) {
    readErrorMessage(s, shown);
    return false;
  }
  return true;
}

bool loadEverything(Session& s) {
  KnowledgeBase& kb = s.kb;
  WorkBlocks& w = s.work;

  w.logPath = s.registry.allocBlock(kLogPathBytes);
  if (!w.logPath) return false;

  for (int i = 0; i < 16; ++i)
    if (!loadKbFile(s, kStartUpFiles[i], *kb.table(i))) return false;
  kb.codeCount = static_cast<std::int32_t>(kb.dcode.size / rec::dcode);
  kb.slotCount = static_cast<std::int32_t>(kb.itemnum.size / rec::itemnum);
  kb.frameCount = static_cast<std::int32_t>(kb.framekey.size / rec::framekey);
  kb.relationKeyCount = static_cast<std::int32_t>(kb.dtrelkey.size / rec::dtrelkey);
  kb.pcodeLastOffset = static_cast<std::int32_t>(kb.pcode.size) - 1;

  if (!validateKnowledgeBase(s)) return false;

  if (s.descriptions.loaded()) freeDescriptions(s);
  s.wordRelationsLinked = false;

  applyAprioriTable(s, currentAprioriTable(s));

  w.queue = s.registry.allocBlock(kQueueBytes);
  if (!w.queue) return false;

  kb.normalizeCodeDepths();

  w.topLevelFrameCount = 0;
  w.intermediateFrameCount = 0;
  for (std::int32_t f = 0; f < kb.frameCount; ++f) {
    auto fi = static_cast<std::int16_t>(f);
    if (kb.isTopLevelFrame(fi))
      ++w.topLevelFrameCount;
    else if (kb.frameKind(fi) != framekind::value)
      ++w.intermediateFrameCount;
  }
  w.frameList = s.registry.allocBlock(static_cast<std::uint32_t>(w.topLevelFrameCount) * 8);
  if (!w.frameList) {
    s.messenger.showInfo("Failed to allocate memory for FrameList");
    return false;
  }
  w.intFrameList = s.registry.allocBlock(static_cast<std::uint32_t>(w.intermediateFrameCount) * 8);
  if (!w.intFrameList) {
    s.messenger.showInfo("Failed to allocate memory for IntFrameList");
    return false;
  }

  w.previousProbabilities = s.registry.allocBlock(static_cast<std::uint32_t>(kb.frameCount) * 8);
  w.comment = s.registry.allocBlock(kCommentBytes);
  if (!w.comment) {
    s.messenger.showInfo("Memory allocation error");
    return false;
  }

  w.selectionBuffer = s.registry.allocBlock(kFindingListBytes);
  w.findingList = s.registry.allocBlock(kFindingListBytes);
  w.setAsideFindings = s.registry.allocBlock(kFindingListBytes);
  w.candidateList = s.registry.allocBlock(kCandidateListBytes);
  w.scoreBlock = s.registry.allocBlock(kScoreBlockBytes);
  if (!w.selectionBuffer || !w.findingList || !w.setAsideFindings || !w.candidateList || !w.scoreBlock) {
    s.messenger.showInfo("Memory allocation error.");
    return false;
  }

  if (!loadKeywordDictionary(s, true)) return false;

  testSnapshotDisk(s);
  return true;
}

bool startUp(Session& s, const StartUpOptions&) {
  // A host without the old window system's versions and modes is always "3.1 or later".
  s.windows31OrLater = true;
  // Every path builder starts from this copy of the installation directory.
  const std::string root = s.paths.root().string();
  s.work.installDir = s.registry.allocBlock(static_cast<std::uint32_t>(root.size()) + 1);
  if (!s.work.installDir) return false;
  std::copy(root.begin(), root.end(), s.work.installDir);
  s.ui.showFileLoadDialog();
  if (!loadEverything(s)) {
    s.ui.closeFileLoadDialog();
    return false;
  }
  s.kb.lookUpFixedCodes();
  s.ui.closeFileLoadDialog();

  // Word relations link here once they exist; until then the run behaves as without their files.
  loadFonts(s);
  readPreferences(s);
  s.preferences.simulationThreshold = 0.05f;
  return true;
}

}  // namespace zorad

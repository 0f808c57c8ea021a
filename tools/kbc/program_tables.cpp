#include "tools/kbc/program_tables.h"

#include <vector>

#include "kb/kb_loader.h"
#include "app/session.h"
#include "app/silent_ui.h"

namespace zorad::kbc {
namespace {

// A port that keeps the program's messages for the caller's report.
class CollectingUi : public SilentUi {
public:
  void message(MessageOwner, std::string_view, std::string_view text, MessageIcon) override {
    if (!collected.empty()) collected += "; ";
    collected += text;
  }
  std::string collected;
};

}  // namespace

struct ProgramTables::State {
  CollectingUi ui;
  Session session{ui, std::filesystem::path()};
  std::vector<Bytes> copies;
};

ProgramTables::ProgramTables(const std::map<std::string, Bytes>& files) : state_(std::make_unique<State>()) {
  KnowledgeBase& k = state_->session.kb;
  state_->copies.reserve(16);
  for (int i = 0; i < 16; ++i) {
    auto it = files.find(kStartUpFiles[i]);
    state_->copies.push_back(it == files.end() ? Bytes() : it->second);
    state_->copies.back().push_back(0);  // the loader's blocks hold one byte more than the file
    KbTable& t = *k.table(i);
    t.data = state_->copies.back().data();
    t.size = static_cast<std::uint32_t>(state_->copies.back().size() - 1);
  }
  k.codeCount = static_cast<std::int32_t>(k.dcode.size / rec::dcode);
  k.slotCount = static_cast<std::int32_t>(k.itemnum.size / rec::itemnum);
  k.frameCount = static_cast<std::int32_t>(k.framekey.size / rec::framekey);
  k.relationKeyCount = static_cast<std::int32_t>(k.dtrelkey.size / rec::dtrelkey);
  k.pcodeLastOffset = static_cast<std::int32_t>(k.pcode.size) - 1;
  for (int i = 0; i < 16; ++i)
    if (files.find(kStartUpFiles[i]) == files.end()) refusal_ = std::string(kStartUpFiles[i]) + " is missing";
  if (refusal_.empty() && !validateKnowledgeBase(state_->session))
    refusal_ = state_->ui.collected.empty() ? std::string("refused") : state_->ui.collected;
  if (refusal_.empty()) k.lookUpFixedCodes();
}

ProgramTables::~ProgramTables() {
  // The blocks are ours, not the registry's.
  for (int i = 0; i < 16; ++i) *state_->session.kb.table(i) = KbTable{};
}

const KnowledgeBase& ProgramTables::kb() const { return state_->session.kb; }

}  // namespace zorad::kbc

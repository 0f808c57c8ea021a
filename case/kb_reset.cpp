#include "case/kb_reset.h"

#include "case/case_record.h"
#include "inference/apriori.h"
#include "kb/kb_loader.h"
#include "case/case_context.h"

namespace zorad {

bool resetKnowledgeBase(CaseContext& s, bool newCase) {
  KnowledgeBase& kb = s.kb;
  s.requestScoreCounters[0] = 0;
  s.requestScoreCounters[1] = 0;
  s.runningScoreTotal = 0.0f;

  if (!readWholeFile(s, kbfile::dvalue, kb.dvalue.data, kb.dvalue.size)) return false;
  if (newCase) clearCaseRecord(s);
  kb.normalizeCodeDepths();

  if (!readWholeFile(s, kbfile::framekey, kb.framekey.data, kb.framekey.size)) return false;
  if (!readWholeFile(s, kbfile::itemflag, kb.itemflag.data, kb.itemflag.size)) return false;
  if (!readWholeFile(s, kbfile::itemsens, kb.itemsens.data, kb.itemsens.size)) return false;
  if (!readWholeFile(s, kbfile::itemspec, kb.itemspec.data, kb.itemspec.size)) return false;
  // The files read again are checked as at start-up: they may have been damaged since.
  if (!validateKnowledgeBase(s)) return false;

  applyAprioriTable(s, currentAprioriTable(s));
  for (std::int32_t r = 0; r < kb.relationKeyCount; ++r) {
    const std::int16_t key = kb.relationKey(r);
    if (key == kb.maleCode || key == kb.femaleCode || key == kb.sexCode) continue;
    kb.setCodeFlags(key, static_cast<std::uint8_t>(kb.codeFlags(key) | codeflag::relationKey));
  }
  return true;
}

}  // namespace zorad

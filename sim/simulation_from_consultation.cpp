// A simulation file made from the open consultation.
#include "sim/simulation_from_consultation.h"

#include <algorithm>
#include <cstring>

#include "case/differential.h"
#include "case/simulation_file.h"
#include "kb/random_source.h"
#include "sim/sim_context.h"

namespace zorad {

namespace {

constexpr std::size_t kMaxShown = kMaxShownFindings;

// The value a finding's state stands for: 5.0, 1.0, -1.0 or its number; false for none.
bool valueOfState(const KnowledgeBase& kb, std::int16_t c, float& v) {
  switch (status::reduced(kb.codeStatus(c))) {
    case status::yes: v = codevalue::yes; return true;
    case status::no: v = codevalue::no; return true;
    case status::unknown: v = codevalue::unknown; return true;
    case status::value: v = kb.codeValue(c); return true;
    default: return false;
  }
}

}  // namespace

bool checkSimulationFromConsultation(SimContext& s, const std::vector<std::int16_t>& shown,
                                     std::int16_t chiefComplaint, const std::vector<std::int16_t>& diseases) {
  const KnowledgeBase& kb = s.kb;
  if (shown.empty()) {
    s.messenger.showInfo(kHighlightComplaint);
    return false;
  }
  const std::uint8_t ccState = chiefComplaint >= 0 ? status::reduced(kb.codeStatus(chiefComplaint)) : 0;
  if (ccState != status::yes && ccState != status::value) {
    s.messenger.showInfo(kPositiveComplaint);
    return false;
  }
  if (diseases.empty()) {
    s.messenger.showInfo(kSelectDiseases);
    return false;
  }
  if (diseases.size() >= 8) {
    s.messenger.showInfo(kSevenDiseases);
    return false;
  }
  for (std::int16_t f : diseases)
    if (kb.closenessToTrue(f) < kb.treatmentThreshold(f)) {
      s.messenger.showInfo(frameName(s, f) + kBelowThreshold);
      return false;
    }
  return true;
}

bool createSimulationFromConsultation(SimContext& s, const std::filesystem::path& path,
                                      const std::vector<std::int16_t>& shownIn, std::int16_t chiefComplaint,
                                      const std::vector<std::int16_t>& diseases, bool testCase) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> shown(shownIn.begin(), shownIn.begin() + std::min<std::size_t>(shownIn.size(), kMaxShown));
  if (!checkSimulationFromConsultation(s, shown, chiefComplaint, diseases)) return false;

  std::vector<SimRecord> records;
  CaseStartRecord start;
  start.chiefComplaint = kb.getCode(chiefComplaint);
  start.age = s.caseRecord.age;
  start.sex = s.caseRecord.sex;
  start.nameIndex = static_cast<std::uint8_t>(randomInteger(s, 0, 4));
  records.push_back(start.encode());
  SummaryRecord summary;
  summary.testCase = testCase ? 1 : 0;
  DiseasesRecord several;
  if (diseases.size() == 1) {
    const std::uint8_t* k = kb.frameKey(diseases[0]);
    summary.simulatedDisease = {k[0], k[1], k[2]};
  } else {
    summary.simulatedDisease = {0, static_cast<std::uint8_t>(diseases.size()), 0};
    for (std::int16_t f : diseases) {
      const std::uint8_t* k = kb.frameKey(f);
      several.diseases.push_back({{k[0], k[1], k[2]}, 0});
    }
  }
  const std::uint8_t emptyBlock[kScoreBlockSize] = {};
  records.push_back(summary.encode(emptyBlock));
  if (diseases.size() > 1) records.push_back(several.encode());

  auto pairUp = [&](std::uint8_t type, const std::vector<FindingSlot>& slots) {
    for (std::size_t i = 0; i < slots.size(); i += 2) {
      SlotPairRecord p;
      p.type = type;
      p.a = slots[i];
      if (i + 1 < slots.size()) p.b = slots[i + 1];
      records.push_back(p.encode());
    }
  };
  if (shown.size() > 1) {
    std::vector<FindingSlot> initial;
    for (std::int16_t c : shown) {
      float v;
      if (c == chiefComplaint || !valueOfState(kb, c, v)) continue;
      initial.push_back({kb.getCode(c), 0, v});
    }
    pairUp(simrecord::initialFindings, initial);
  }
  std::vector<FindingSlot> hidden;
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    if (kb.isFrameCode(c) || std::find(shown.begin(), shown.end(), c) != shown.end()) continue;
    const std::uint8_t st = kb.codeStatus(c);
    // Not applicable and the other states carry no answer a student could be given.
    const std::uint8_t r = status::reduced(st);
    std::uint8_t hiddenState;
    if (st == status::notSet) hiddenState = status::hiddenUnknown;
    else if (r >= status::yes && r <= status::value) hiddenState = static_cast<std::uint8_t>(r + 10);
    else continue;
    hidden.push_back({kb.getCode(c), hiddenState, r == status::value ? kb.codeValue(c) : 0.0f});
  }
  pairUp(simrecord::hiddenPatient, hidden);
  return writeSimulationRecords(s, path, records, false);
}

}  // namespace zorad

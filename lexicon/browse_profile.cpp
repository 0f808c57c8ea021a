#include "lexicon/browse_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "case/finding_phrasing.h"
#include "inference/apriori.h"
#include "inference/logic_printer.h"
#include "kb/descriptions.h"
#include "kb/format.h"
#include "kb/value_range.h"
#include "lexicon/lexicon_context.h"

namespace zorad {

namespace {

const char* const kPowersOfTen[] = {"10",        "100",        "1,000",       "10,000",       "100,000",
                                    "1,000,000", "10,000,000", "100,000,000", "1,000,000,000"};

// Whole values as integers, others with up to 3 decimals and no trailing zeros.
std::string shortNumber(float v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e9f) return std::to_string(static_cast<long>(v));
  return formatTrimmed(v, 3);
}

std::string operatorText(std::uint8_t op) {
  switch (op) {
    case 8: return "==";
    case 9: return "!=";
    case 10: return ">=";
    case 11: return "<=";
    case 12: return "<";
    case 13: return ">";
    default: return "**(undefined)**";
  }
}

std::string operandText(std::uint8_t op, float value) {
  if (op == 8 && value == 5.0f) return "True";
  return shortNumber(value);
}

// A likelihood ratio of dividend over divisor: "<1" when the divisor is negligible or the ratio
// is below 1.
std::string ratioText(float dividend, float divisor) {
  if (!(divisor > 1e-08f)) return "<1";
  const double r = static_cast<double>(dividend) / divisor;
  if (!(r >= 1.0)) return "<1";
  return formatSignificant(r, 5);
}

// Closeness as the status column writes it: two characters for values above 0.01, "<1" for
// values from 1e-05, nothing below.
std::string closenessPercent(float c) {
  if (c > 0.1f) {
    return std::to_string(truncatedWithin(c * 100.0f, 0, 99));
  }
  if (c >= 0.01f) return " " + std::to_string(truncatedWithin(c * 100.0f, 0, 99));
  if (c >= 1e-05f) return "<1";
  return "";
}

bool everyItemDecided(const KnowledgeBase& kb, std::int16_t frame) {
  const std::int32_t first = kb.frameFirstSlot(frame);
  for (int i = 0; i < kb.frameItemCount(frame); ++i) {
    const std::int16_t code = kb.itemCodeIndex(first + i);
    if (code < 0 || code >= kb.codeCount) continue;
    const std::uint8_t st = kb.codeStatus(code);
    if (st == status::notSet || (st >= status::hiddenYes && st <= status::hiddenDefaultValue)) return false;
  }
  return true;
}

bool isThenElseLogic(const KnowledgeBase& kb, std::int16_t frame) {
  return frameLogicText(kb, frame).find(" then ") != std::string::npos;
}

bool isBinned(std::uint8_t state) { return state == 4 || state >= 24; }
bool isCondition(std::uint8_t state) { return state == 3 || state == 13 || state == 14; }

std::string numericStatus(LexiconContext& s, std::int16_t code) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t st = kb.codeStatus(code);
  if (!((st >= 1 && st <= 5) || st == status::determinedValue)) return "";
  if (st == status::unknown) return "Unkn";
  if (st == status::notApplicable) return "N/A";
  const float v = kb.codeValue(code);
  if (v == codevalue::normal) return "[NO]";
  float drawn = 0.0f, width = 0.0f;
  const int decimals = parseValueRange(s, code, drawn, width, true, false);
  return formatFixed(v, decimals > 0 ? decimals : 0);
}

}  // namespace

std::string prevalenceText(float prior) {
  if (!(prior > 0.0f) || prior >= 1.0f) return "";
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.8f", static_cast<double>(prior));
  const char* decimals = std::strchr(digits, '.');
  if (!decimals) return "";
  ++decimals;
  int place = 0;  // 1: the first decimal
  while (decimals[place] == '0') ++place;
  if (decimals[place] < '1' || decimals[place] > '9') return "";
  int digit = decimals[place] - '0';
  const char next = decimals[place + 1];
  ++place;
  if (next >= '5' && next <= '9') {
    if (digit == 9) {
      digit = 1;
      --place;
    } else {
      ++digit;
    }
  }
  if (place < 1) return "Prevalence: 1 in 1";
  return "Prevalence: " + std::to_string(digit) + " in " + kPowersOfTen[place - 1];
}

std::string prevalenceLine(LexiconContext& s, std::int16_t frame) {
  std::string text = prevalenceText(s.kb.framePrior(frame));
  const int table = currentAprioriTable(s);
  if (table < 0) return text;
  std::string name;
  if (!readTableName(s, table, name)) name = "Zorad's inpatient";
  return text + " for statistics in \"" + name + "\" apriori table.";
}

RatioForm ratioForm(const LexiconContext& s) {
  return s.preferences.invertedRatios ? RatioForm::inverted : RatioForm::plain;
}

StatisticsCell statisticsCell(float tpr, float fpr, bool bin, RatioForm form) {
  StatisticsCell c;
  c.tpr = formatSignificant(tpr, 7);
  c.fpr = formatSignificant(fpr, 7);
  if (form == RatioForm::plain) {
    // Within the column's five characters: a ratio below 0.1 with three decimals.
    auto ratio = [](float dividend, float divisor) {
      if (!(divisor > 1e-08f)) return std::string("(n/a)");
      const double r = static_cast<double>(dividend) / divisor;
      if (r >= 0.1) return " " + formatSignificant(r, 5);
      if (r < 0.0005) return std::string(" <.001");
      char text[16];
      std::snprintf(text, sizeof text, " %.3f", r);
      return std::string(text);
    };
    c.lrPlus = ratio(tpr, fpr);
    c.lrMinus = bin ? "(n/a)" : ratio(1.0f - tpr, 1.0f - fpr);
    return c;
  }
  // A reciprocal ratio is shown in parentheses; the plain one after a blank.
  if (tpr >= fpr) {
    c.lrPlus = " " + ratioText(tpr, fpr);
    c.lrMinus = bin ? "(n/a)" : " " + ratioText(1.0f - fpr, 1.0f - tpr);
  } else {
    c.lrPlus = "(" + ratioText(fpr, tpr) + ")";
    c.lrMinus = bin ? "(n/a)" : "(" + ratioText(1.0f - tpr, 1.0f - fpr) + ")";
  }
  return c;
}

std::string conditionText(const KnowledgeBase& kb, std::int16_t condition) {
  const std::uint8_t op = kb.condOperator(condition);
  std::string text = "if " + operatorText(op) + " " + operandText(op, kb.condValue(condition));
  const std::uint8_t op2 = kb.condOperator2(condition);
  if (op2 != 0) {
    text += (op == 13 || op == 10) ? " and " : " or ";
    text += operatorText(op2) + " " + operandText(op2, kb.condValue2(condition));
  }
  return text;
}

std::string binRangeText(const KnowledgeBase& kb, std::int32_t first, int count, int b) {
  const std::string low = shortNumber(kb.binLowerBound(first + b));
  if (b + 1 < count) {
    std::string text = low;
    text.resize(std::max<std::size_t>(text.size(), 5), ' ');
    text += "--";
    text.resize(std::max<std::size_t>(text.size(), 10), ' ');
    return text + shortNumber(kb.binLowerBound(first + b + 1));
  }
  std::string text(5, ' ');
  text += ">";
  text.resize(10, ' ');
  return text + low;
}

std::string itemLetter(int row) {
  if (row < 26) return std::string(1, static_cast<char>('A' + row)) + ".";
  const int second = std::min(row - 26, 25);
  return std::string("A") + static_cast<char>('A' + second) + ".";
}

int itemCost(const KnowledgeBase& kb, std::int16_t codeIndex) {
  const std::uint8_t* code = kb.codeBytes(codeIndex);
  if ((code[0] == 1 && code[1] != 61) || code[0] == 6) return kb.testCost(codeIndex);
  // The code and each of its ancestors: every shorter prefix that is a code of its own.
  int cost = 0;
  std::uint8_t prefix[kCodeSize] = {};
  for (int n = 1; n <= codeLength(code); ++n) {
    prefix[n - 1] = code[n - 1];
    const std::int16_t c = kb.findCode(prefix, kCodeSize);
    if (c >= 0) cost += kb.testCost(c);
  }
  return cost;
}

std::string itemStatusText(LexiconContext& s, std::int16_t codeIndex) {
  const KnowledgeBase& kb = s.kb;
  if (codeIndex < 0 || codeIndex >= kb.codeCount) return "";
  if (kb.isFrameCode(codeIndex)) {
    const std::int16_t f = kb.frameOfCode(codeIndex);
    if (f < 0) return "(Not compiled)";
    const std::uint8_t setting = kb.frameUserSetting(f);
    const float ctt = kb.closenessToTrue(f), ctf = kb.closenessToFalse(f);
    if (kb.frameKind(f) != framekind::value) {
      if (setting == 1 && ctf < 0.99f) return "{Yes}";
      if (setting == 2 && ctt < 0.99f) return "{No}";
      if (ctt > 0.99f) return "Yes";
      if (ctf > 0.99f) return "No";
      const std::string t = closenessPercent(ctt), fl = closenessPercent(ctf);
      if (t.empty() && fl.empty()) return everyItemDecided(kb, f) ? "Unkn" : "    ";
      std::string text = t.empty() ? "    " : t + "% ";
      if (!fl.empty()) text += "(" + fl + "%)";
      return text;
    }
    const float v = kb.codeValue(codeIndex);
    if (isThenElseLogic(kb, f)) {
      if (setting == 1 && v == codevalue::yes) return "{Yes}";
      if (setting == 2 && v == codevalue::no) return "{No}";
      if (v == codevalue::yes) return "Yes";
      if (v == codevalue::no) return "No";
      return "";
    }
    if (v > -1e-05f && v < 1e-06f) {
      if (kb.codeStatus(codeIndex) == status::notApplicable) return "N/A";
      return everyItemDecided(kb, f) ? "Unkn" : "";
    }
    if (v >= 0.01f) {
      const std::string text = formatFixed(v, 7);
      return setting == 1 ? "{" + text + "}" : text;
    }
    if (v <= 0.0f) return formatTrimmed(v, 7);
    return "<.01";
  }
  if (codeIndex == kb.ageCode) return std::to_string(s.caseRecord.age);
  if (codeIndex == kb.maleCode) return s.caseRecord.sex == kMale ? "Yes" : "No";
  if (codeIndex == kb.femaleCode) return s.caseRecord.sex == kFemale ? "Yes" : "No";
  if (codeIndex == kb.sexCode) return s.caseRecord.sex == kFemale ? "Female" : "Male";
  if (kb.valueKind(codeIndex) == 1) return numericStatus(s, codeIndex);
  switch (kb.codeStatus(codeIndex)) {
    case status::yes: return "Yes";
    case status::no: return "No";
    case status::unknown: return "Unkn";
    case status::determinedYes: return "[Yes]";
    case status::determinedNo: return "[No]";
    case status::notApplicable: return "N/A";
    case 101: return "parent=YES";
    default: return "";
  }
}

Profile browseProfile(LexiconContext& s, std::int16_t frameCodeIndex) {
  const KnowledgeBase& kb = s.kb;
  Profile p;
  p.frameCodeIndex = frameCodeIndex;
  p.title = getDescription(s, frameCodeIndex, 64);
  p.frame = kb.frameOfCode(frameCodeIndex);
  if (p.frame < 0) return p;
  const std::int16_t f = p.frame;
  p.kind = kb.frameKind(f);
  const RatioForm form = p.ratios = ratioForm(s);
  if (p.kind == framekind::bayesian) {
    p.header.push_back(prevalenceLine(s, f));
    p.header.push_back("Posterior Probability: " + formatSignificant(kb.closenessToTrue(f), 8));
  } else if (p.kind == framekind::boolean) {
    const std::string ctf = formatSignificant(kb.closenessToFalse(f), 8);
    p.header.push_back("Closeness\xA0to\xA0true: " + formatSignificant(kb.closenessToTrue(f), 8) + ";");
    p.header.push_back("Closeness\xA0to\xA0" "false: " + (kb.frameUserSetting(f) == 2 ? "{" + ctf + "}" : ctf));
  } else {
    const float v = kb.codeValue(frameCodeIndex);
    std::string text = formatSignificant(v, 8);
    if (isThenElseLogic(kb, f) && (v == codevalue::yes || v == codevalue::no)) text = v == codevalue::yes ? "true" : "false";
    const std::uint8_t setting = kb.frameUserSetting(f);
    if (setting == 1 || (setting == 2 && v == codevalue::no)) text = "{" + text + "}";
    p.header.push_back("Value is: " + text);
  }
  if (p.kind != framekind::bayesian) p.rule = ruleDisplayText(kb, f);

  const std::int32_t first = kb.frameFirstSlot(f);
  const int count = kb.frameItemCount(f);
  int groupLeft = 0;  // members of the current group still to come after this one
  for (int i = 0; i < count; ++i) {
    const std::int32_t slot = first + i;
    ProfileRow r;
    r.slot = slot;
    r.codeIndex = kb.itemCodeIndex(slot);
    const bool validCode = r.codeIndex >= 0 && r.codeIndex < kb.codeCount;
    r.nestedFrame = validCode && kb.isFrameCode(r.codeIndex);
    r.phrase = validCode ? findingName(s, r.codeIndex) : std::string();
    r.status = validCode ? itemStatusText(s, r.codeIndex) : std::string();
    r.lastRow = i == count - 1;
    if (validCode && !r.nestedFrame) {
      const int cost = itemCost(kb, r.codeIndex);
      if (cost > 2 || p.kind != framekind::bayesian) r.cost = "$" + std::to_string(cost);
    }
    const std::uint8_t state = kb.itemState(slot);
    if (p.kind == framekind::bayesian) {
      if (isBinned(state)) {
        groupLeft = 0;
        const std::int32_t bin = kb.itemDetailIndex(slot);
        const int bins = kb.itemGroupSize(slot);
        for (int b = 0; b < bins; ++b)
          r.bins.push_back({binRangeText(kb, bin, bins, b), statisticsCell(kb.binTPR(bin + b), kb.binFPR(bin + b), true, form)});
      } else {
        if (groupLeft > 0) {
          --groupLeft;
        } else {
          const int size = static_cast<std::int8_t>(kb.itemGroupSize(slot));
          groupLeft = std::abs(size) > 1 ? std::abs(size) - 1 : 0;
        }
        r.orFollows = groupLeft > 0;
        r.hasCell = true;
        r.cell = statisticsCell(kb.itemTPR(slot), kb.itemFPR(slot), false, form);
        if (isCondition(state)) r.condition = conditionText(kb, kb.itemDetailIndex(slot));
      }
    } else {
      r.letter = itemLetter(i);
      // Rounded: a frequency of 0.7 reads 0.7000000, not its single-precision 0.6999999.
      char digits[64];
      std::snprintf(digits, sizeof digits, "%.7f", static_cast<double>(kb.itemTPR(slot)));
      r.frequency = digits;
    }
    r.evidence = itemEvidenceFactor(s, f, slot);
    p.rows.push_back(std::move(r));
  }
  return p;
}

bool isTopLevelFrameCode(const KnowledgeBase& kb, std::int16_t codeIndex) {
  return !(kb.codeFlags(codeIndex) & codeflag::nestedFrame);
}

namespace {

void sortByDescription(LexiconContext& s, std::vector<std::int16_t>& codes) {
  std::vector<std::pair<std::string, std::int16_t>> keyed;
  keyed.reserve(codes.size());
  for (std::int16_t c : codes) keyed.emplace_back(getDescription(s, c, 64), c);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = keyed[i].second;
}

}  // namespace

std::vector<std::int16_t> frameCategories(LexiconContext& s) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> out;
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    const std::uint8_t* b = kb.codeBytes(c);
    if (b[0] == '{' && b[1] != 0 && b[1] != 2 && b[2] == 0) out.push_back(c);
  }
  sortByDescription(s, out);
  return out;
}

std::vector<std::int16_t> categoryFrames(LexiconContext& s, std::int16_t category, bool withoutValueFrames) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> out;
  const std::uint8_t* head = kb.codeBytes(category);
  for (std::int32_t c = category + 1; c < kb.codeCount && out.size() < 256; ++c) {
    const auto ci = static_cast<std::int16_t>(c);
    const std::uint8_t* b = kb.codeBytes(ci);
    if (b[0] != head[0] || b[1] != head[1]) break;
    const std::int16_t f = kb.frameOfCode(ci);
    if (withoutValueFrames && f >= 0 && kb.frameKind(f) == framekind::value) continue;
    out.push_back(ci);
  }
  sortByDescription(s, out);
  return out;
}

std::string browseHelpText(int labelString, RatioForm form) {
  if (labelString == 25 && form == RatioForm::plain)
    return "LR-:  The negative Likelihood Ratio for a given finding indicates how strongly the likelihood of "
           "the disease will be DECREASED if the finding is not present: the odds of the disease are multiplied "
           "by it, so the further below 1 it is, the more the absence speaks against the disease.  Statistically "
           "speaking, the LR- is the ratio of (1.0 - TPR) to (1.0 - FPR) for that finding.";
  switch (labelString) {
    case 18:
      return "Prevalence:  How frequently the disease is seen in internal medical inpatients.  Note: If the "
             "prevalence value of a frame has been changed using the 'Preferences' option, the prevalence "
             "displayed at the top of the frame will reflect the change.";
    case 19:
      return "Posterior Probability:  How likely the disease is, given the positive and negative findings so far "
             "in the case.";
    case 20:
      return "Status:  The status of each finding is either 'Yes' or 'No', unless the finding is more "
             "appropriately expressed as a numerical value (e.g. SGOT = 32). Unknown values are labeled as "
             "'Unkn'.";
    case 21:
      return "TPR:  The True Positive Ratio (sensitivity) for a given finding is the prevalence of that finding "
             "in the disease.  For instance, a high TPR means the finding almost always occurs in the disease.";
    case 22:
      return "LR+:  The positive Likelihood Ratio for a given finding indicates how strongly the likelihood of "
             "the disease will be INCREASED if the finding is present.  Statistically speaking, the LR+ is the "
             "ratio of the TPR to the FPR for that finding.";
    case 23:
      return "Cost:  Tests are charged according to the actual hospital charge (in most cases).  Note: If the "
             "costs of any of the tests have been changed using the 'Preferences' option, the costs displayed "
             "next to the tests will reflect these changes.";
    case 24:
      return "FPR:  The False Positive Ratio (1.0 minus specificity) for a given finding is the prevalence of "
             "that finding in ALL OTHER diseases EXCEPT the disease under consideration.  For instance, a high "
             "FPR means a finding is nonspecific for the disease.";
    case 25:
      return "LR-:  The negative Likelihood Ratio for a given finding indicates how strongly the likelihood of "
             "the disease will be DECREASED if the finding is not present.  Statistically speaking, the LR- is "
             "the ratio of (1.0 - FPR) to (1.0 - TPR) for that finding.";
    case 26:
    case 27:
      return "Closenese to true/false:  How close a disease is to confirmation/disconfirmation, expressed as a "
             "percentage.  Closeness takes into account how the finding is weighted in the decision rule and how "
             "frequent the finding is in the population.";
    case 28:
      return "Frequency:  This specifies the frequency of each finding in the in-hospital medical population.";
    default:
      return "";
  }
}

}  // namespace zorad

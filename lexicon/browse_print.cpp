#include "lexicon/browse_print.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "case/finding_phrasing.h"
#include "case/print_job.h"
#include "inference/logic_printer.h"
#include "kb/descriptions.h"
#include "kb/format.h"
#include "lexicon/browse_profile.h"
#include "lexicon/lexicon_context.h"

namespace zorad {

namespace {

// x positions: nC from the left edge, or W - nC from the right.
int fromLeft(const PrintJob& j, int n) { return n * j.charWidth; }
int fromRight(const PrintJob& j, int n) { return j.width - n * j.charWidth; }

void centredTitle(LexiconContext& s, PrintJob& j, std::int16_t frameCodeIndex) {
  const std::string title = getDescription(s, frameCodeIndex, 256);
  const int columns = j.width / j.charWidth;
  const int x = ((columns - static_cast<int>(title.size())) / 2 - 4) * j.charWidth;
  newPrintLine(j);
  printAt(j, std::max(x, 0), title);
  newPrintLine(j);
}

// The text of an item's block: its letter for boolean and value frames, "*" for a nested frame,
// then its finding name.
std::string blockText(LexiconContext& s, std::uint8_t kind, int row, std::int16_t code) {
  std::string text;
  if (kind != framekind::bayesian) {
    text = itemLetter(row);
    text.resize(4, ' ');
  }
  if (code >= 0 && code < s.kb.codeCount) {
    if (s.kb.isFrameCode(code)) text += "*";
    text += findingName(s, code);
  }
  return text;
}

// The lines of one item's block, each a list of texts at their x positions, printed together
// so that the columns stand beside the text they belong to.
class Block {
public:
  void put(std::size_t line, int x, std::string text) {
    if (text.empty()) return;
    if (lines_.size() <= line) lines_.resize(line + 1);
    lines_[line].push_back({x, std::move(text)});
  }
  std::size_t size() const { return lines_.size(); }
  void print(PrintJob& j, std::size_t minimum) {
    lines_.resize(std::max(lines_.size(), minimum));
    for (const auto& line : lines_) {
      newPrintLine(j);
      for (const auto& [x, text] : line) printAt(j, x, text);
    }
  }

private:
  std::vector<std::vector<std::pair<int, std::string>>> lines_;
};

// The logic text: its first line W - 5C wide at C, the others W - 8C wide at 4C.
void printRule(LexiconContext& s, PrintJob& j, std::int16_t frame) {
  const std::string rule = ruleDisplayText(s.kb, frame);
  if (rule.empty()) return;
  newPrintLine(j);
  const std::string first = wrapForPrint(j, rule, j.width - 5 * j.charWidth).front();
  printAt(j, fromLeft(j, 1), first);
  if (first.size() < rule.size()) {
    newPrintLine(j);
    printWrapped(j, std::string_view(rule).substr(first.size()), j.width - 8 * j.charWidth, fromLeft(j, 4),
                 fromLeft(j, 4));
  }
}

// A nested frame's value in a calculator row: its first three characters, zeros before the
// digits removed.
std::string rowValueText(float v) {
  char buffer[32];
  if (v >= 0.0f)
    std::snprintf(buffer, sizeof buffer, v < 1.0f ? "%3.3f" : "%3.2f", static_cast<double>(v));
  else
    std::snprintf(buffer, sizeof buffer, -v < 1.0f ? "-%3.2f" : "-%3.1f", static_cast<double>(-v));
  std::string text = buffer;
  const bool negative = text[0] == '-';
  std::string digits = negative ? text.substr(1) : text;
  while (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  text = (negative ? "-" : "") + digits;
  return text.substr(0, 3);
}

}  // namespace

void printProfile(LexiconContext& s, std::int16_t frameCodeIndex) {
  const Profile p = browseProfile(s, frameCodeIndex);
  if (p.frame < 0) return;
  auto job = openPrinter(s, kPrintBrowse);
  if (!job) return;
  PrintJob& j = *job;
  const KnowledgeBase& kb = s.kb;
  centredTitle(s, j, frameCodeIndex);
  newPrintLine(j);
  if (p.kind == framekind::bayesian) {
    printAt(j, fromLeft(j, 1), prevalenceText(kb.framePrior(p.frame)));
    newPrintLine(j);
    printAt(j, fromLeft(j, 1), "Posterior Probability: " + formatSignificant(kb.closenessToTrue(p.frame), 8));
    newPrintLine(j);
    printAt(j, fromRight(j, 30), "Status");
    printAt(j, fromRight(j, 21), "TPR");
    printAt(j, fromRight(j, 13), "LR+");
    newPrintLine(j);
    printAt(j, fromLeft(j, 1), "FINDINGS:");
    printAt(j, fromRight(j, 30), "Cost");
    printAt(j, fromRight(j, 21), "FPR");
    printAt(j, fromRight(j, 13), "LR-");
  } else {
    if (p.kind == framekind::boolean) {
      printAt(j, fromLeft(j, 1), "Closeness_to_true: " + formatSignificant(kb.closenessToTrue(p.frame), 8) + ";");
      printAt(j, fromLeft(j, 30), "Closeness_to_false: " + formatSignificant(kb.closenessToFalse(p.frame), 8));
    } else {
      printAt(j, fromLeft(j, 1), "Value is: " + formatSignificant(kb.codeValue(frameCodeIndex), 8));
    }
    newPrintLine(j);
    printAt(j, fromLeft(j, 1), "FINDINGS:");
    printAt(j, fromRight(j, 31), "Status");
    printAt(j, fromRight(j, 24), "Frequency");
    printAt(j, fromRight(j, 14), "Cost");
  }
  newPrintLine(j);
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    const ProfileRow& r = p.rows[i];
    Block block;
    const auto text = wrapForPrint(j, blockText(s, p.kind, static_cast<int>(i), r.codeIndex), j.width - 30 * j.charWidth);
    for (std::size_t k = 0; k < text.size(); ++k) block.put(k, fromLeft(j, k == 0 ? 1 : 2), text[k]);
    block.put(0, fromRight(j, 28), r.status);
    const int cost = r.codeIndex >= 0 && !r.nestedFrame ? itemCost(kb, r.codeIndex) : 0;
    const std::string costText = cost >= 3 ? "$" + std::to_string(cost) : "";
    if (p.kind != framekind::bayesian) {
      block.put(0, fromRight(j, 22), formatSignificant(kb.itemTPR(r.slot), 7));
      block.put(0, fromRight(j, 14), costText);
    } else {
      block.put(1, fromRight(j, 28), costText);
      if (r.hasCell) {
        block.put(0, fromRight(j, 22), r.cell.tpr);
        block.put(0, fromRight(j, 14), r.cell.lrPlus);
        block.put(1, fromRight(j, 22), r.cell.fpr);
        block.put(1, fromRight(j, 14), r.cell.lrMinus);
      }
      std::size_t next = text.size();
      if (!r.condition.empty()) block.put(next++, fromLeft(j, 6), r.condition);
      for (const ProfileRow::Bin& b : r.bins) {
        block.put(next, fromLeft(j, 10), b.range);
        block.put(next, fromRight(j, 22), b.cell.tpr);
        block.put(next++, fromRight(j, 14), b.cell.lrPlus);
        block.put(next, fromRight(j, 22), b.cell.fpr);
        block.put(next++, fromRight(j, 14), "(n/a)");
      }
    }
    if (r.orFollows) block.put(text.size() + (r.condition.empty() ? 0 : 1), fromLeft(j, 8), "-- or --");
    block.print(j, 3);
  }
  if (p.kind != framekind::bayesian) printRule(s, j, p.frame);
  closePrinter(s, j, false);
}

void printCalculator(LexiconContext& s, std::int16_t frame, const std::vector<CalculatorRow>& rows) {
  const KnowledgeBase& kb = s.kb;
  if (frame < 0 || frame >= kb.frameCount) return;
  auto job = openPrinter(s, kPrintBayes);
  if (!job) return;
  PrintJob& j = *job;
  const std::int16_t frameCode = kb.frameCodeIndex(frame);
  const std::uint8_t kind = kb.frameKind(frame);
  centredTitle(s, j, frameCode);
  newPrintLine(j);
  if (kind == framekind::bayesian) {
    const float prior = kb.framePrior(frame);
    printAt(j, fromLeft(j, 1), "Apriori: " + formatSignificant(prior, 8));
    printAt(j, fromLeft(j, 30), "Posteriori: " + formatTrimmed(bayesResult(kb, prior, rows), 8));
    newPrintLine(j);
    printAt(j, fromLeft(j, 1), "FINDINGS:");
    printAt(j, fromRight(j, 24), "Disease");
    printAt(j, fromRight(j, 16), "NoDisease");
  } else {
    if (kind == framekind::boolean) {
      const BooleanResult r = booleanResult(s, frame, rows);
      printAt(j, fromLeft(j, 1), "Positive: " + formatSignificant(r.closenessTrue, 8) + ";");
      printAt(j, fromLeft(j, 30), "Negative: " + formatSignificant(r.closenessFalse, 8));
    } else {
      printAt(j, fromLeft(j, 1), "Value is: " + formatSignificant(kb.codeValue(frameCode), 8));
    }
    newPrintLine(j);
    printAt(j, fromLeft(j, 1), "FINDINGS:");
    printAt(j, fromRight(j, 24), "Frequency");
  }
  newPrintLine(j);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CalculatorRow& row = rows[i];
    const std::int16_t code = kb.itemCodeIndex(row.slot);
    const bool nested = code >= 0 && code < kb.codeCount && kb.isFrameCode(code);
    const std::uint8_t state = kb.itemState(row.slot);
    const bool binned = kind == framekind::bayesian && (state == 4 || state >= 24);
    Block block;
    const auto text = wrapForPrint(j, blockText(s, kind, static_cast<int>(i), code), j.width - 26 * j.charWidth);
    for (std::size_t k = 0; k < text.size(); ++k) block.put(k, fromLeft(j, k == 0 ? 3 : 4), text[k]);
    if (nested && row.value != 0.0f) block.put(0, 0, rowValueText(row.value));
    if (!nested && !binned && row.choice != 0) block.put(0, fromLeft(j, 1), row.choice % 2 == 1 ? "Y" : "N");
    block.put(0, fromRight(j, 22), formatSignificant(kb.itemTPR(row.slot), 7));
    if (kind == framekind::bayesian && !binned) block.put(0, fromRight(j, 14), formatSignificant(kb.itemFPR(row.slot), 7));
    std::size_t next = text.size();
    if (kind == framekind::bayesian && (state == 3 || state == 13 || state == 14))
      block.put(next++, fromLeft(j, 6), conditionText(kb, kb.itemDetailIndex(row.slot)));
    if (binned) {
      const std::int32_t first = kb.itemDetailIndex(row.slot);
      const int bins = kb.itemGroupSize(row.slot);
      for (int b = 0; b < bins; ++b, ++next) {
        if (row.choice == 2 * (b + 1) + 1) block.put(next, fromLeft(j, 1), "Y");
        if (row.choice == 2 * (b + 1) + 2) block.put(next, fromLeft(j, 1), "N");
        block.put(next, fromLeft(j, 10), binRangeText(kb, first, bins, b));
        block.put(next, fromRight(j, 22), formatSignificant(kb.binTPR(first + b), 7));
        block.put(next, fromRight(j, 14), formatSignificant(kb.binFPR(first + b), 7));
      }
    }
    if (row.orFlag) block.put(1, fromLeft(j, 8), "-- or --");
    block.print(j, 2);
  }
  if (kind != framekind::bayesian) {
    newPrintLine(j);
    printRule(s, j, frame);
  }
  closePrinter(s, j, false);
}

}  // namespace zorad

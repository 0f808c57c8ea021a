// zorad-cli best-info and minimal: a case file entered as consult enters it, then what the "Most
// Useful Information" dialog would offer for the named hypotheses (or the top of the
// differential), or the minimal differential's steps with what each disease explains, after
// which the case is restored and checked against what it was.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "case/minimal_differential.h"
#include "platform/codepage.h"
#include "sim/best_information.h"
#include "tools/cli/case_script.h"
#include "tools/cli/cli_common.h"
#include "tools/cli/commands.h"
#include "tools/cli/consultation.h"

namespace zorad::cli {
namespace {

std::string codeText(Session& s, std::int16_t code) { return dottedCode(s.kb.codeBytes(code)); }
std::string frameCodeText(Session& s, std::int16_t frame) {
  return codeText(s, s.kb.frameCodeIndex(frame));
}

const char* goalName(SearchGoal g) {
  switch (g) {
    case SearchGoal::confirm: return "confirm";
    case SearchGoal::ruleOut: return "rule out";
    default: return "either";
  }
}

const char* answerName(std::int16_t answer) { return answer == trialanswer::no ? "no" : "yes"; }

struct BestInfoArguments {
  CommonOptions options;
  std::string caseFile;
  std::vector<std::string> frames;
  std::string category = "any";
};

const std::vector<std::pair<std::string, InfoCategory>> kCategories = {
    {"any", InfoCategory::any}, {"history", InfoCategory::history}, {"exam", InfoCategory::physicalExam},
    {"test", InfoCategory::test}};

std::string noMoreText(InfoCategory c) {
  std::string text = "No more ";
  if (c == InfoCategory::history) text += "history ";
  if (c == InfoCategory::physicalExam) text += "physical exam ";
  if (c == InfoCategory::test) text += "test ";
  return text + "questions.";
}

void printBestInfoText(Session& s, const BestInfoPass& pass, const std::vector<DialogOffer>& offers, InfoCategory c) {
  for (std::size_t h = 0; h < pass.hypotheses.size(); ++h) {
    const HypothesisRanking& r = pass.hypotheses[h];
    printLine("Hypothesis " + frameCodeText(s, r.frame) + " " + frameName(s, r.frame) + "  goal " +
              goalName(r.goal) + "  weight " + std::to_string(r.weight) + "  worth " + std::to_string(r.worth()));
    for (int i = 0; i < r.results.count; ++i) {
      const ItemCandidate& k = r.results.items[static_cast<std::size_t>(i)];
      const std::int16_t code = s.kb.itemCodeIndex(k.slot);
      printLine("  " + std::to_string(i + 1) + ". " + codeText(s, code) + " " + findingName(s, code) + "  " +
                answerName(k.answer) + "  worth " + std::to_string(k.itemScore) + "  ratio " +
                std::to_string(k.gainScore) + "  cost " + std::to_string(k.cost));
    }
  }
  const HypothesisRanking* best = pass.best();
  if (best && !best->results.empty())
    printLine("Winner: " + frameCodeText(s, best->frame) + " " + frameName(s, best->frame));
  std::printf("\n");
  if (offers.empty()) {
    printLine(noMoreText(c));
    return;
  }
  for (const DialogOffer& o : offers) {
    printLine(kBestInfoCaption);
    printLine(hypothesisHeader(s, o.header));
    for (const OfferLine& line : offerLinesFor(s, o.selection)) {
      printLine("  " + codeText(s, line.codeIndex) + " " + line.text);
    }
    std::printf("\n");
  }
}

void printBestInfoJson(Session& s, const BestInfoPass& pass, const std::vector<DialogOffer>& offers) {
  nlohmann::ordered_json doc;
  auto hypotheses = nlohmann::ordered_json::array();
  for (const HypothesisRanking& r : pass.hypotheses) {
    nlohmann::ordered_json h;
    h["code"] = frameCodeText(s, r.frame);
    h["name"] = jsonText(frameName(s, r.frame));
    h["goal"] = goalName(r.goal);
    h["weight"] = jsonFloat(r.weight);
    h["worth"] = jsonFloat(r.worth());
    auto candidates = nlohmann::ordered_json::array();
    for (int i = 0; i < r.results.count; ++i) {
      const ItemCandidate& k = r.results.items[static_cast<std::size_t>(i)];
      const std::int16_t code = s.kb.itemCodeIndex(k.slot);
      candidates.push_back({{"code", codeText(s, code)},
                            {"name", jsonText(findingName(s, code))},
                            {"frame", frameCodeText(s, k.frame)},
                            {"answer", answerName(k.answer)},
                            {"itemScore", jsonFloat(k.itemScore)},
                            {"gainScore", jsonFloat(k.gainScore)},
                            {"cost", jsonFloat(k.cost)}});
    }
    h["candidates"] = std::move(candidates);
    auto path = nlohmann::ordered_json::array();
    for (std::int16_t f : r.path.frames)
      if (f >= 0) path.push_back(frameCodeText(s, f));
    h["path"] = std::move(path);
    hypotheses.push_back(std::move(h));
  }
  doc["hypotheses"] = std::move(hypotheses);
  const HypothesisRanking* best = pass.best();
  doc["winner"] = best && !best->results.empty() ? nlohmann::ordered_json(frameCodeText(s, best->frame)) : nullptr;
  auto list = nlohmann::ordered_json::array();
  for (const DialogOffer& o : offers) {
    nlohmann::ordered_json offer;
    offer["caption"] = kBestInfoCaption;
    offer["header"] = jsonText(hypothesisHeader(s, o.header));
    auto findings = nlohmann::ordered_json::array();
    for (const OfferLine& line : offerLinesFor(s, o.selection))
      findings.push_back({{"code", codeText(s, line.codeIndex)}, {"text", jsonText(line.text)}, {"charge", line.charge}});
    offer["findings"] = std::move(findings);
    list.push_back(std::move(offer));
  }
  doc["offers"] = std::move(list);
  printJson(doc);
}

int runBestInfo(const BestInfoArguments& a, const char* argv0) {
  InfoCategory category = InfoCategory::any;
  for (const auto& [name, value] : kCategories)
    if (a.category == name) category = value;
  LoadedCase c;
  if (int rc = loadCase(a.options, argv0, a.caseFile, "best-info", c)) return rc;
  Session& s = *c.s;
  std::vector<std::int16_t> frames;
  for (const std::string& written : a.frames) {
    std::string error;
    const std::int16_t code = resolveCode(s, written, error);
    if (code < 0) {
      std::fprintf(stderr, "zorad-cli best-info: %s\n", cp1252ToUtf8(error).c_str());
      return 1;
    }
    const std::int16_t frame = s.kb.isFrameCode(code) ? s.kb.frameOfCode(code) : -1;
    if (frame < 0) {
      std::fprintf(stderr, "zorad-cli best-info: %s does not name a frame\n", written.c_str());
      return 1;
    }
    frames.push_back(frame);
  }
  const BestInfoPass pass = frames.empty() ? weighDifferential(s, category) : weighHypotheses(s, frames, category);
  const std::vector<DialogOffer> offers = offeredFindings(s, pass);
  if (a.options.json)
    printBestInfoJson(s, pass, offers);
  else
    printBestInfoText(s, pass, offers, category);
  return 0;
}

struct MinimalArguments {
  CommonOptions options;
  std::string caseFile;
  int steps = kAutoSteps;
};

// The tables and the finding list, to check the restore.
std::vector<std::uint8_t> caseImage(Session& s) {
  std::vector<std::uint8_t> image;
  for (const KbTable* t : {&s.kb.dvalue, &s.kb.framekey, &s.kb.itemflag, &s.kb.itemsens, &s.kb.itemspec})
    image.insert(image.end(), t->data, t->data + t->size);
  const FindingList& list = caseFindings(s);
  image.insert(image.end(), list.block, list.block + list.count * FindingEntry::kSize);
  return image;
}

int runMinimal(const MinimalArguments& a, const char* argv0) {
  LoadedCase c;
  if (int rc = loadCase(a.options, argv0, a.caseFile, "minimal", c)) return rc;
  Session& s = *c.s;
  showDifferential(s);
  const std::vector<std::uint8_t> before = caseImage(s);
  MinimalOutcome outcome = MinimalOutcome::ran;
  if (a.steps == kAutoSteps) {
    outcome = proposeMinimal(s, true);
  } else {
    for (int step = 0; step < a.steps && outcome == MinimalOutcome::ran && caseFindings(s).count > 0; ++step)
      outcome = proposeMinimal(s, false);
  }
  if (outcome == MinimalOutcome::refused) return 1;

  const std::vector<MinimalRow> rows = s.minimal.rows;
  std::vector<std::int16_t> remaining;
  if (s.caseRecord.minimalDifferentialActive) {
    const FindingList& list = caseFindings(s);
    for (int i = 0; i < list.count; ++i) remaining.push_back(list.codeIndexAt(i));
  }
  restoreMinimal(s);
  const bool restored = caseImage(s) == before;

  if (a.options.json) {
    nlohmann::ordered_json doc;
    auto list = nlohmann::ordered_json::array();
    for (const MinimalRow& r : rows) {
      auto explained = nlohmann::ordered_json::array();
      for (const FindingEntry& e : r.explained)
        explained.push_back({{"code", codeText(s, e.codeIndex)}, {"name", jsonText(findingName(s, e.codeIndex))}});
      list.push_back({{"code", frameCodeText(s, r.frame)},
                      {"name", jsonText(frameName(s, r.frame))},
                      {"probability", jsonFloat(r.probability)},
                      {"probabilityText", jsonText(r.probabilityText)},
                      {"explained", std::move(explained)}});
    }
    doc["diseases"] = std::move(list);
    auto rest = nlohmann::ordered_json::array();
    for (std::int16_t code : remaining)
      rest.push_back({{"code", codeText(s, code)}, {"name", jsonText(findingName(s, code))}});
    doc["remaining"] = std::move(rest);
    doc["restored"] = restored;
    printJson(doc);
  } else {
    printLine(kMinimalHeading);
    for (const MinimalRow& r : rows) {
      printLine(r.probabilityText + frameName(s, r.frame) + " (" + frameCodeText(s, r.frame) + ")");
      for (const FindingEntry& e : r.explained) printLine("    " + codeText(s, e.codeIndex) + " " + findingName(s, e.codeIndex));
    }
    std::printf("\n");
    printLine(kRemainingTitle);
    for (std::int16_t code : remaining) printLine("    " + codeText(s, code) + " " + findingName(s, code));
  }
  if (!restored) {
    std::fprintf(stderr, "zorad-cli minimal: the restored case differs from the case before\n");
    return 1;
  }
  return 0;
}

}  // namespace

void addBestInfoCommands(CLI::App& app, CliContext& context) {
  auto best = std::make_shared<BestInfoArguments>();
  CLI::App* command = app.add_subcommand(
      "best-info", "enter a case file and print the most useful findings for the named hypotheses");
  addHomeOption(command, best->options);
  addJsonOption(command, best->options);
  command->add_option("--category", best->category, "which findings: any, history, exam or test")
      ->check(CLI::IsMember({"any", "history", "exam", "test"}));
  command->add_option("CASE", best->caseFile, "the case file")->required();
  command->add_option("FRAME", best->frames, "hypotheses, dotted or as their quoted text (default: the differential)");
  command->callback([best, &context] { context.exitCode = runBestInfo(*best, context.argv0); });

  auto minimal = std::make_shared<MinimalArguments>();
  command = app.add_subcommand("minimal", "enter a case file and print the minimal differential, then restore the case");
  addHomeOption(command, minimal->options);
  addJsonOption(command, minimal->options);
  command->add_option("--steps", minimal->steps, "steps to run (5, as the automatic command, by default)")
      ->check(CLI::Range(1, 100));
  command->add_option("CASE", minimal->caseFile, "the case file")->required();
  command->callback([minimal, &context] { context.exitCode = runMinimal(*minimal, context.argv0); });
}

}  // namespace zorad::cli

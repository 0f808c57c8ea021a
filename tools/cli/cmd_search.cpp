// zorad-cli search: the keyword search of the finding entry dialog, with the word relations in
// force when the installation has them; the findings and frames it finds, in the order the
// dialog lists them.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kb/descriptions.h"
#include "lexicon/keyword_search.h"
#include "platform/codepage.h"
#include "tools/cli/case_script.h"
#include "tools/cli/commands.h"

namespace zorad::cli {

namespace {

struct SearchArguments {
  CommonOptions options;
  std::vector<std::string> words;
  std::string filter = "consultation";
};

const char* kindOf(const KnowledgeBase& kb, std::int16_t code) {
  if (kb.isFrameCode(code)) return "frame";
  return kb.valueKind(code) == 1 ? "numeric finding" : "finding";
}

int runSearch(const SearchArguments& a, const char* argv0) {
  auto loaded = openSession(a.options, argv0);
  if (!loaded) return 1;
  Session& s = *loaded->session;
  std::string typed;
  for (const std::string& w : a.words) typed += (typed.empty() ? "" : " ") + w;
  std::string entry = utf8ToCp1252(typed);
  KeywordSearchResult found;
  // Whatever the search answers, the list of what it stored is the result; its messages went to
  // standard error.
  static const std::map<std::string, KeywordFilter> filters = {{"consultation", KeywordFilter::consultation},
                                                                {"simulation", KeywordFilter::simulation},
                                                                {"case-findings", KeywordFilter::caseFindings},
                                                                {"frames", KeywordFilter::frames}};
  searchKeywords(s, entry, filters.at(a.filter), found);
  std::vector<std::int16_t> codes = found.results;
  sortInEntryOrder(s, codes);

  auto list = nlohmann::ordered_json::array();
  for (std::int16_t c : codes) {
    const std::string code = dottedCode(s.kb.codeBytes(c));
    const char* kind = kindOf(s.kb, c);
    const std::string text = getDescription(s, c);
    if (a.options.json) {
      nlohmann::ordered_json row;
      row["code"] = code;
      row["kind"] = kind;
      row["text"] = jsonText(text);
      list.push_back(row);
    } else {
      printLine(code + "\t" + kind + "\t" + text);
    }
  }
  if (a.options.json) {
    nlohmann::ordered_json doc;
    doc["text"] = typed;
    doc["relations"] = s.wordRelationsEnabled;
    doc["results"] = list;
    printJson(doc);
  }
  return 0;
}

}  // namespace

void addSearchCommand(CLI::App& app, CliContext& context) {
  auto a = std::make_shared<SearchArguments>();
  CLI::App* command = app.add_subcommand("search", "the findings and frames a keyword search finds for TEXT");
  addHomeOption(command, a->options);
  addJsonOption(command, a->options);
  command->add_option("--filter", a->filter, "who searches: consultation (default), simulation, case-findings, frames")
      ->transform(CLI::IsMember({"consultation", "simulation", "case-findings", "frames"}, CLI::ignore_case));
  command->add_option("TEXT", a->words, "the typed text: words, entries separated by \";\"")->required();
  command->callback([a, &context] { context.exitCode = runSearch(*a, context.argv0); });
}

}  // namespace zorad::cli

// The knowledge-base source as the parser reads it: codes, frames with their items, relations
// and code updates, each with the file and line it came from so that every later check can
// point at the line to fix. Names and paths are kept as written; the compiler resolves them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorad::kbc {

struct SourceLoc {
  std::string file;
  int line = 0;
};

struct Diagnostic {
  SourceLoc loc;
  std::string message;
};

// The errors of one run, reported as "FILE:LINE: message".
class Diagnostics {
public:
  void error(const SourceLoc& loc, std::string message) { list_.push_back({loc, std::move(message)}); }
  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size(); }
  const std::vector<Diagnostic>& list() const { return list_; }
  std::string text() const;

private:
  std::vector<Diagnostic> list_;
};

using CodePath = std::array<std::uint8_t, 6>;

// Significant levels of a path (bytes up to the first zero).
int pathLevels(const CodePath& p);
// "1.1.8.2", "{.3.1".
std::string pathText(const CodePath& p);
// Parses "1.1.2" or "{.3.1" (1 to 6 levels of 1..255, the first may be "{"); false when the
// text is not a path.
bool parsePath(const std::string& text, CodePath& out);

struct CodeDef {
  CodePath path{};
  std::string name;
  std::string text;  // UTF-8, as written
  bool numeric = false;
  int cost = 0;
  bool complaint = false;
  std::optional<float> base;  // the finding's rate in patients without the disease: the default fpr
  bool intermediate = false;  // frames only: codeFlags bit value 2
  int frame = -1;             // the frame statement that defined the code, or -1
  SourceLoc loc;
};

// A numeric condition: op1 v1, and for a range op2 v2 (op2 0 = none). Operators as in pcode:
// 8 "=", 9 "<>", 10 ">=", 11 "<=", 12 "<", 13 ">".
struct Condition {
  std::uint8_t op1 = 0;
  float v1 = 0;
  std::uint8_t op2 = 0;
  float v2 = 0;
};

struct BinDef {
  float lower = 0;
  float tpr = 0;
  float fpr = 0;
  SourceLoc loc;
};

struct ItemDef {
  std::string ref;    // the code's name or path
  std::string alias;  // the logic's name for the item; empty: the code's name
  int number = 0;     // 0: the next free number
  std::optional<float> tpr, fpr;
  std::optional<Condition> condition;
  bool binned = false;
  std::vector<BinDef> bins;
  int group = -1;  // index into the frame's groups
  std::string note;  // why its fpr differs from the finding's other items (not compiled)
  bool definitive = false;  // a reference-standard result, whose likelihood ratio may pass 50 (not compiled)
  SourceLoc loc;
};

struct GroupDef {
  int first = 0;  // index of its first item
  int count = 0;
  SourceLoc loc;
  bool together = false;  // findings that move together: one shared draw, the strongest counts
};

enum class FrameKind : std::uint8_t { bayes = 1, boolean = 2, value = 3 };

// One token of a logic statement, with its line.
struct LogicToken {
  enum Kind { word, number, punct } kind = word;
  std::string text;
  SourceLoc loc;
};

struct FrameDef {
  int code = -1;  // index into KbSource::codes
  FrameKind kind = FrameKind::bayes;
  float threshold = 0.9f;
  std::optional<float> prior;
  std::vector<ItemDef> items;
  std::vector<GroupDef> groups;
  std::vector<LogicToken> logic;  // empty when none
  SourceLoc logicLoc;
  std::optional<std::vector<std::uint8_t>> rawPcode;
  std::string comment;  // the comment lines just above the frame statement (its sources)
  SourceLoc loc;
};

struct RelationDef {
  std::string key;  // name or path; for an exclusion the sex code's path
  std::uint8_t type = 1;
  std::vector<std::string> related;
  std::vector<SourceLoc> relatedLocs;
  SourceLoc loc;
};

struct UpdateDef {
  CodePath oldPath{};
  std::string newRef;
  SourceLoc loc;
};

// "limits NAME [possible LOW HIGH] [usual LOW HIGH] [molar M] [unit UNIT FACTOR]...": what a
// measured value may be (kb/value_limits.h). The words after the name, as written.
struct LimitsDef {
  std::string ref;
  std::vector<std::string> words;
  SourceLoc loc;
};

// "icd9 FRAME : CODE ["TEXT"] ...": the ICD9 codes of a frame, each with its description.
struct Icd9CodeDef {
  std::array<std::int16_t, 3> code{};
  std::optional<std::string> text;  // UTF-8, as written
  SourceLoc loc;
};
struct Icd9Def {
  std::string frame;  // name or path
  std::vector<Icd9CodeDef> codes;
  SourceLoc loc;
};

// "article YEAR "TITLE"" ... "end": one abstract of the literature with its key words.
struct ArticleDef {
  int year = 0;                     // 1985..1991
  std::vector<std::string> lines;   // the title first; UTF-8, as written
  std::vector<std::string> keywords;
  SourceLoc loc;
};

// A group of related terms: synonyms (the first term heads the others) or a broader term with
// its narrower ones. Terms are texts of one to three words, or keys as stored when keys is set.
struct WordRelationDef {
  bool narrower = false;
  bool keys = false;
  std::vector<std::string> terms;  // for narrower, the broader term first
  SourceLoc loc;
};

struct KbSource {
  std::vector<CodeDef> codes;
  std::vector<FrameDef> frames;
  std::vector<RelationDef> relations;
  std::vector<UpdateDef> updates;
  std::vector<LimitsDef> limits;
  std::vector<Icd9Def> icd9;
  std::vector<ArticleDef> articles;
  std::vector<WordRelationDef> wordRelations;
};

}  // namespace zorad::kbc

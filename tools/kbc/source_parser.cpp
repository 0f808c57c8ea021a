#include "tools/kbc/source_parser.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <fstream>
#include <sstream>

#include "kb/units.h"
#include "tools/kbc/word_relation_source.h"

namespace zorad::kbc {

std::string Diagnostics::text() const {
  std::string out;
  for (const auto& d : list_) out += d.loc.file + ":" + std::to_string(d.loc.line) + ": " + d.message + "\n";
  return out;
}

int pathLevels(const CodePath& p) {
  int n = 0;
  while (n < 6 && p[static_cast<std::size_t>(n)] != 0) ++n;
  return n;
}

std::string pathText(const CodePath& p) {
  std::string out;
  for (int i = 0; i < pathLevels(p); ++i) {
    if (i) out += '.';
    if (i == 0 && p[0] == 0x7B)
      out += '{';
    else
      out += std::to_string(p[static_cast<std::size_t>(i)]);
  }
  return out;
}

bool parsePath(const std::string& text, CodePath& out) {
  out = {};
  int level = 0;
  std::size_t i = 0;
  if (text.empty()) return false;
  while (i <= text.size()) {
    if (level == 6) return false;
    std::size_t j = text.find('.', i);
    if (j == std::string::npos) j = text.size();
    std::string part = text.substr(i, j - i);
    if (part.empty()) return false;
    if (part == "{") {
      if (level != 0) return false;
      out[0] = 0x7B;
    } else {
      if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
      if (part.size() > 3) return false;
      int v = std::stoi(part);
      if (v < 1 || v > 255) return false;
      out[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(v);
    }
    ++level;
    if (j == text.size()) break;
    i = j + 1;
  }
  return level >= 1;
}

std::string floatText(float v) {
  // Shortest form that reads back, without an exponent, which the source language has not got
  // (a prior of 0.0001 prints as 1e-04).
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  if (std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)).find('e') != std::string_view::npos)
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

bool parseFloat(std::string_view text, float& out) {
  if (text.empty()) return false;
  std::string t(text);
  if (t[0] == '.') t = "0" + t;  // ".85"
  const char* b = t.data();
  const char* e = b + t.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

namespace {

// The words of the logic language, and those that begin a statement (a logic line never runs
// on into a line that begins with one).
const char* const kReserved[] = {"and",  "or",   "not", "of",    "then",  "else",     "code",    "frame",
                                 "item", "bin",  "group", "end", "logic", "pcode", "relation", "exclude", "update",
                                 "icd9", "article", "keywords", "limits"};

}  // namespace

bool isValidName(std::string_view name) {
  if (name.empty()) return false;
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  for (const char* r : kReserved)
    if (name == r) return false;
  return true;
}

namespace {

struct Token {
  enum Kind { word, string, punct } kind = word;
  std::string text;
};

bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '{';
}

// Splits one line into tokens; false (with a message) on an unterminated text or a stray byte.
bool lexLine(std::string_view line, std::vector<Token>& out, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string s;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d == '\\' && i + 1 < line.size()) {
          char e = line[i + 1];
          if (e == '"' || e == '\\') {
            s += e;
            i += 2;
            continue;
          }
          if (e == 'x' && i + 3 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 2])) &&
              std::isxdigit(static_cast<unsigned char>(line[i + 3]))) {
            // A raw byte of the text file; kept as a marker the encoder turns into that byte.
            s += '\x01';
            s += line.substr(i + 2, 2);
            i += 4;
            continue;
          }
          error = "unknown escape in a text (use \\\", \\\\ or \\xNN)";
          return false;
        }
        // A control byte has no place in a text (and \x01 marks the escapes above).
        if (static_cast<unsigned char>(d) < 0x20 || d == 0x7F) {
          error = "a text may not hold control characters (write them as \\xNN)";
          return false;
        }
        s += d;
        ++i;
      }
      if (!closed) {
        error = "a text is not closed by a double quote";
        return false;
      }
      out.push_back({Token::string, s});
    } else if (isWordChar(c)) {
      std::size_t j = i;
      while (j < line.size() && isWordChar(line[j])) ++j;
      out.push_back({Token::word, std::string(line.substr(i, j - i))});
      i = j;
    } else {
      static const char* const two[] = {"->", ">=", "<=", "<>"};
      bool matched = false;
      for (const char* t : two) {
        if (line.substr(i, 2) == t) {
          out.push_back({Token::punct, t});
          i += 2;
          matched = true;
          break;
        }
      }
      if (matched) continue;
      if (std::string_view("=<>(),:+-*/").find(c) != std::string_view::npos) {
        out.push_back({Token::punct, std::string(1, c)});
        ++i;
        continue;
      }
      // Quote the whole character, not the first byte of its UTF-8 sequence.
      std::size_t n = 1;
      while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
      error = "unexpected character '" + std::string(line.substr(i, n)) + "'";
      return false;
    }
  }
  return true;
}

bool isNumberText(const std::string& t) {
  float f;
  return parseFloat(t, f);
}

// Operator bytes of the comparison words.
std::uint8_t comparisonOp(const std::string& t) {
  if (t == "=") return 8;
  if (t == "<>") return 9;
  if (t == ">=") return 10;
  if (t == "<=") return 11;
  if (t == "<") return 12;
  if (t == ">") return 13;
  return 0;
}

bool endsLogicLine(const std::vector<Token>& toks, std::size_t from) {
  int depth = 0;
  for (std::size_t i = from; i < toks.size(); ++i) {
    if (toks[i].text == "(") ++depth;
    if (toks[i].text == ")") --depth;
  }
  if (depth > 0) return false;
  if (toks.size() <= from) return false;
  const Token& last = toks.back();
  static const char* const ops[] = {"and", "or", "not", "of", "then", "else", ",", "(", "+",
                                    "-",   "*",  "/",   "=",  "<>",   ">=",   "<=", "<", ">"};
  for (const char* o : ops)
    if (last.text == o && last.kind != Token::string) return false;
  return true;
}

// The words that begin a statement: a logic line never runs on into one.
bool isStatementWord(const std::string& w) {
  static const char* const words[] = {"code", "frame", "item", "bin", "group", "end", "logic",
                                      "pcode", "relation", "exclude", "update", "icd9", "article", "keywords",
                                      "limits"};
  for (const char* s : words)
    if (w == s) return true;
  return isWordRelationStatement(w);
}

class Parser {
public:
  Parser(const std::string& file, KbSource& out, Diagnostics& diags) : file_(file), out_(out), diags_(diags) {}

  void run(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t nl = text.find('\n', start);
      if (nl == std::string_view::npos) nl = text.size();
      lines.emplace_back(text.substr(start, nl - start));
      if (nl == text.size()) break;
      start = nl + 1;
    }
    for (std::size_t n = 0; n < lines.size(); ++n) {
      loc_ = {file_, static_cast<int>(n + 1)};
      // The comment lines just above a frame are kept with it: they name its sources.
      const std::size_t first = lines[n].find_first_not_of(" \t\r");
      if (first == std::string::npos) {
        comment_.clear();
        continue;
      }
      if (lines[n][first] == '#') {
        comment_ += lines[n].substr(first) + "\n";
        continue;
      }
      std::vector<Token> toks;
      std::string err;
      if (!lexLine(lines[n], toks, err)) {
        error(err);
        continue;
      }
      if (toks.empty()) continue;
      if (toks[0].kind == Token::word && toks[0].text == "logic" && frame_ >= 0) {
        // The logic may run over several lines while a parenthesis is open or a line ends in an
        // operator.
        const SourceLoc first = loc_;
        std::vector<LogicToken> logic;
        appendLogic(toks, 1, logic);
        while (!endsLogicLine(toks, 1) && n + 1 < lines.size()) {
          std::vector<Token> more;
          if (!lexLine(lines[n + 1], more, err)) break;  // reported when the line is read itself
          if (!more.empty() && more[0].kind == Token::word && isStatementWord(more[0].text)) break;
          ++n;
          loc_ = {file_, static_cast<int>(n + 1)};
          appendLogic(more, 0, logic);
          toks.insert(toks.end(), more.begin(), more.end());
        }
        loc_ = first;
        logicStatement(std::move(logic));
        comment_.clear();
        continue;
      }
      statement(toks);
      comment_.clear();
    }
    if (frame_ >= 0) {
      diags_.error(out_.frames[static_cast<std::size_t>(frame_)].loc, "the frame is not closed by end");
      frame_ = -1;
    }
    if (article_ >= 0) {
      diags_.error(out_.articles[static_cast<std::size_t>(article_)].loc, "the article is not closed by end");
      article_ = -1;
    }
  }

private:
  void error(const std::string& msg) { diags_.error(loc_, msg); }

  void appendLogic(const std::vector<Token>& toks, std::size_t from, std::vector<LogicToken>& out) {
    for (std::size_t i = from; i < toks.size(); ++i) {
      LogicToken t;
      t.text = toks[i].text;
      t.loc = loc_;
      if (toks[i].kind == Token::punct)
        t.kind = LogicToken::punct;
      else if (toks[i].kind == Token::word && isNumberText(toks[i].text))
        t.kind = LogicToken::number;
      else
        t.kind = LogicToken::word;
      if (toks[i].kind == Token::string) t.text = "\"" + t.text + "\"";
      out.push_back(t);
    }
  }

  FrameDef* frame() { return frame_ >= 0 ? &out_.frames[static_cast<std::size_t>(frame_)] : nullptr; }

  void statement(const std::vector<Token>& t) {
    const std::string& kw = t[0].text;
    if (article_ >= 0) return articleBodyStatement(t);
    if (t[0].kind != Token::word) return error("a statement must begin with a keyword");
    if (frame_ >= 0) {
      if (kw == "item") return itemStatement(t);
      if (kw == "bin") return binStatement(t);
      if (kw == "group") return groupStatement(t);
      if (kw == "end") return endStatement(t);
      if (kw == "pcode") return pcodeStatement(t);
      if (kw == "logic") return;  // handled by run()
      if (kw == "code" || kw == "frame" || kw == "relation" || kw == "exclude" || kw == "update" || kw == "icd9" ||
          kw == "article" || kw == "limits")
        return error("'" + kw + "' inside a frame: the frame before it is not closed by end");
      return error("unknown statement '" + kw + "' in a frame");
    }
    if (kw == "code") return codeStatement(t);
    if (kw == "frame") return frameStatement(t);
    if (kw == "relation") return relationStatement(t);
    if (kw == "exclude") return excludeStatement(t);
    if (kw == "update") return updateStatement(t);
    if (kw == "limits") return limitsStatement(t);
    if (kw == "icd9") return icd9Statement(t);
    if (kw == "article") return articleStatement(t);
    if (isWordRelationStatement(kw)) return wordRelationStatement(t);
    if (kw == "item" || kw == "bin" || kw == "group" || kw == "end" || kw == "logic" || kw == "pcode")
      return error("'" + kw + "' outside a frame");
    error("unknown statement '" + kw + "'");
  }

  // PATH NAME "TEXT" shared by code and frame statements; returns the new code's index or -1.
  int codeHead(const std::vector<Token>& t, const char* what) {
    if (t.size() < 4 || t[1].kind != Token::word || t[2].kind != Token::word || t[3].kind != Token::string) {
      error(std::string("expected: ") + what + " PATH NAME \"TEXT\" ...");
      return -1;
    }
    CodeDef c;
    if (!parsePath(t[1].text, c.path)) {
      error("'" + t[1].text + "' is not a code (one to six levels of 1 to 255, the first may be {)");
      return -1;
    }
    if (!isValidName(t[2].text)) {
      error("'" + t[2].text + "' is not a valid name (letters, digits and _, not a logic word)");
      return -1;
    }
    c.name = t[2].text;
    c.text = t[3].text;
    c.loc = loc_;
    out_.codes.push_back(std::move(c));
    return static_cast<int>(out_.codes.size() - 1);
  }

  bool readInt(const std::vector<Token>& t, std::size_t& i, long lo, long hi, const char* what, long& v) {
    if (i >= t.size() || t[i].kind != Token::word) {
      error(std::string("expected a number after ") + what);
      return false;
    }
    const std::string& s = t[i].text;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
      error(std::string("expected a whole number after ") + what + ", not '" + s + "'");
      return false;
    }
    if (v < lo || v > hi) {
      error(std::string(what) + " " + s + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
      return false;
    }
    ++i;
    return true;
  }

  bool readFloat(const std::vector<Token>& t, std::size_t& i, const char* what, float& v) {
    if (i >= t.size() || t[i].kind != Token::word || !parseFloat(t[i].text, v)) {
      error(std::string("expected a number after ") + what);
      return false;
    }
    ++i;
    return true;
  }

  void codeStatement(const std::vector<Token>& t) {
    int ci = codeHead(t, "code");
    if (ci < 0) return;
    CodeDef& c = out_.codes[static_cast<std::size_t>(ci)];
    for (std::size_t i = 4; i < t.size();) {
      const std::string& a = t[i].text;
      if (a == "numeric") {
        c.numeric = true;
        ++i;
      } else if (a == "complaint") {
        c.complaint = true;
        ++i;
      } else if (a == "cost") {
        long v;
        ++i;
        if (!readInt(t, i, 0, 32767, "cost", v)) return;
        c.cost = static_cast<int>(v);
      } else if (a == "base") {
        float v;
        ++i;
        if (!readFloat(t, i, "base", v)) return;
        c.base = v;
      } else {
        return error("unknown code attribute '" + a + "' (numeric, cost N, complaint, base F)");
      }
    }
  }

  void frameStatement(const std::vector<Token>& t) {
    int ci = codeHead(t, "frame");
    if (ci < 0) {
      // Still open a frame so that its items are not reported as strays.
      out_.frames.push_back({});
      frame_ = static_cast<int>(out_.frames.size() - 1);
      out_.frames.back().loc = loc_;
      broken_ = true;
      return;
    }
    broken_ = false;
    FrameDef f;
    f.code = ci;
    f.loc = loc_;
    f.comment = comment_;
    out_.codes[static_cast<std::size_t>(ci)].frame = static_cast<int>(out_.frames.size());
    std::size_t i = 4;
    if (i >= t.size()) {
      error("expected the frame kind (bayes, boolean or value)");
    } else {
      const std::string& k = t[i].text;
      if (k == "bayes")
        f.kind = FrameKind::bayes;
      else if (k == "boolean")
        f.kind = FrameKind::boolean;
      else if (k == "value")
        f.kind = FrameKind::value;
      else
        error("unknown frame kind '" + k + "' (bayes, boolean or value)");
      ++i;
    }
    while (i < t.size()) {
      const std::string& a = t[i].text;
      ++i;
      if (a == "intermediate") {
        out_.codes[static_cast<std::size_t>(ci)].intermediate = true;
      } else if (a == "threshold") {
        if (!readFloat(t, i, "threshold", f.threshold)) break;
      } else if (a == "prior") {
        float p;
        if (!readFloat(t, i, "prior", p)) break;
        f.prior = p;
      } else {
        error("unknown frame attribute '" + a + "' (intermediate, threshold T, prior P)");
        break;
      }
    }
    out_.frames.push_back(std::move(f));
    frame_ = static_cast<int>(out_.frames.size() - 1);
    group_ = -1;
  }

  bool readCondition(const std::vector<Token>& t, std::size_t& i, Condition& c) {
    auto one = [&](std::uint8_t& op, float& v) {
      if (i >= t.size() || (op = comparisonOp(t[i].text)) == 0) {
        error("expected a comparison (=, <>, >=, <=, <, >) after if");
        return false;
      }
      ++i;
      return readFloat(t, i, "the comparison", v);
    };
    if (!one(c.op1, c.v1)) return false;
    if (i < t.size() && t[i].text == "and") {
      ++i;
      if (!one(c.op2, c.v2)) return false;
    }
    return true;
  }

  void itemStatement(const std::vector<Token>& t) {
    if (broken_) return;
    FrameDef& f = *frame();
    if (t.size() < 2 || t[1].kind != Token::word) return error("expected: item NAME ...");
    ItemDef it;
    it.ref = t[1].text;
    it.loc = loc_;
    it.group = group_;
    for (std::size_t i = 2; i < t.size();) {
      const std::string& a = t[i].text;
      ++i;
      if (a == "as") {
        if (i >= t.size() || !isValidName(t[i].text)) return error("expected a name after as");
        it.alias = t[i++].text;
      } else if (a == "number") {
        long v;
        if (!readInt(t, i, 1, 255, "number", v)) return;
        it.number = static_cast<int>(v);
      } else if (a == "tpr" || a == "fpr") {
        float v;
        if (!readFloat(t, i, a.c_str(), v)) return;
        (a == "tpr" ? it.tpr : it.fpr) = v;
      } else if (a == "if") {
        Condition c;
        if (!readCondition(t, i, c)) return;
        it.condition = c;
      } else if (a == "binned") {
        it.binned = true;
      } else if (a == "note") {
        if (i >= t.size() || t[i].kind != Token::string) return error("expected a quoted text after note");
        it.note = t[i++].text;
      } else if (a == "definitive") {
        it.definitive = true;
      } else {
        return error("unknown item attribute '" + a + "' (as, number, tpr, fpr, if, binned, note, definitive)");
      }
    }
    f.items.push_back(std::move(it));
    if (group_ >= 0) ++f.groups[static_cast<std::size_t>(group_)].count;
  }

  void binStatement(const std::vector<Token>& t) {
    if (broken_) return;
    FrameDef& f = *frame();
    if (f.items.empty() || !f.items.back().binned) return error("a bin must follow a binned item");
    BinDef b;
    b.loc = loc_;
    std::size_t i = 1;
    if (!readFloat(t, i, "bin", b.lower)) return;
    bool haveT = false, haveF = false;
    while (i < t.size()) {
      const std::string& a = t[i].text;
      ++i;
      if (a == "tpr") {
        if (!readFloat(t, i, "tpr", b.tpr)) return;
        haveT = true;
      } else if (a == "fpr") {
        if (!readFloat(t, i, "fpr", b.fpr)) return;
        haveF = true;
      } else {
        return error("unknown bin attribute '" + a + "' (tpr, fpr)");
      }
    }
    if (!haveT || !haveF) return error("a bin needs tpr and fpr");
    f.items.back().bins.push_back(b);
  }

  void groupStatement(const std::vector<Token>& t) {
    if (broken_) return;
    const bool together = t.size() == 2 && t[1].text == "together";
    if (t.size() > 1 && !together) return error("group takes nothing on its line, or \"together\"");
    if (group_ >= 0) return error("groups do not nest");
    FrameDef& f = *frame();
    f.groups.push_back({static_cast<int>(f.items.size()), 0, loc_, together});
    group_ = static_cast<int>(f.groups.size() - 1);
  }

  void endStatement(const std::vector<Token>& t) {
    if (t.size() > 1) error("end takes nothing on its line");
    if (group_ >= 0) {
      group_ = -1;
      return;
    }
    frame_ = -1;
    broken_ = false;
  }

  void pcodeStatement(const std::vector<Token>& t) {
    if (broken_) return;
    FrameDef& f = *frame();
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 1; i < t.size();) {
      long v;
      if (t[i].text == ",") {
        ++i;
        continue;
      }
      if (!readInt(t, i, 0, 255, "pcode", v)) return;
      bytes.push_back(static_cast<std::uint8_t>(v));
    }
    if (f.rawPcode || !f.logic.empty()) return error("the frame already has its logic");
    f.rawPcode = std::move(bytes);
    f.logicLoc = loc_;
  }

  void logicStatement(std::vector<LogicToken> logic) {
    if (broken_) return;
    FrameDef& f = *frame();
    if (f.rawPcode || !f.logic.empty()) return error("the frame already has its logic");
    if (logic.empty()) return error("logic needs a rule");
    f.logic = std::move(logic);
    f.logicLoc = loc_;
  }

  // Names after ":", separated by blanks or commas.
  bool readRefs(const std::vector<Token>& t, std::size_t i, RelationDef& r) {
    if (i >= t.size() || t[i].text != ":") {
      error("expected ':' before the related findings");
      return false;
    }
    for (++i; i < t.size(); ++i) {
      if (t[i].text == ",") continue;
      if (t[i].kind != Token::word) {
        error("expected a finding, not '" + t[i].text + "'");
        return false;
      }
      r.related.push_back(t[i].text);
      r.relatedLocs.push_back(loc_);
    }
    if (r.related.empty()) {
      error("a relation needs at least one related finding");
      return false;
    }
    return true;
  }

  void relationStatement(const std::vector<Token>& t) {
    if (t.size() < 4 || t[1].kind != Token::word || t[2].text != "type")
      return error("expected: relation KEY type N : NAME ...");
    RelationDef r;
    r.key = t[1].text;
    r.loc = loc_;
    std::size_t i = 3;
    long type;
    if (!readInt(t, i, 1, 3, "type", type)) return;
    r.type = static_cast<std::uint8_t>(type);
    if (!readRefs(t, i, r)) return;
    out_.relations.push_back(std::move(r));
  }

  void excludeStatement(const std::vector<Token>& t) {
    if (t.size() < 2 || (t[1].text != "male" && t[1].text != "female"))
      return error("expected: exclude male : NAME ...  or  exclude female : NAME ...");
    RelationDef r;
    r.key = t[1].text == "male" ? "1.1.8.1" : "1.1.8.2";
    r.type = 1;
    r.loc = loc_;
    if (!readRefs(t, 2, r)) return;
    out_.relations.push_back(std::move(r));
  }

  void updateStatement(const std::vector<Token>& t) {
    if (t.size() != 4 || t[2].text != "->") return error("expected: update OLDPATH -> NEW");
    UpdateDef u;
    if (!parsePath(t[1].text, u.oldPath)) return error("'" + t[1].text + "' is not a code");
    u.newRef = t[3].text;
    u.loc = loc_;
    out_.updates.push_back(std::move(u));
  }

  void limitsStatement(const std::vector<Token>& t) {
    static const char* const form =
        "expected: limits NAME [possible LOW HIGH] [usual LOW HIGH] [molar M] [unit UNIT FACTOR]...";
    if (t.size() < 2) return error(form);
    LimitsDef d;
    d.ref = t[1].text;
    d.loc = loc_;
    float low = 0, high = 0, v = 0;
    std::size_t i = 2;
    while (i < t.size()) {
      const std::string& key = t[i].text;
      if ((key == "possible" || key == "usual") && i + 2 < t.size()) {
        if (!parseFloat(t[i + 1].text, low) || !parseFloat(t[i + 2].text, high) || low > high)
          return error(key + " needs two numbers, the lower first");
        d.words.insert(d.words.end(), {key, t[i + 1].text, t[i + 2].text});
        i += 3;
      } else if (key == "molar" && i + 1 < t.size()) {
        if (!parseFloat(t[i + 1].text, v) || !(v > 0)) return error("molar needs the molar mass in g/mol");
        d.words.insert(d.words.end(), {key, t[i + 1].text});
        i += 2;
      } else if (key == "unit" && i + 2 < t.size()) {
        const std::string& unit = t[i + 1].text;
        if (t[i + 1].kind != Token::string || unit.find(' ') != std::string::npos || !knownUnit(unit))
          return error("unit needs a unit the program knows, in quotes and without blanks, not '" + unit + "'");
        if (!parseFloat(t[i + 2].text, v) || !(v > 0)) return error("unit needs the unit and its worth in the finding's unit");
        d.words.insert(d.words.end(), {key, "\"" + unit + "\"", t[i + 2].text});
        i += 3;
      } else {
        return error(form);
      }
    }
    out_.limits.push_back(std::move(d));
  }

  // --- the ICD9 codes of frames and the literature ---

  // "250.1" or "250.1.2": two or three numbers of 0..32767.
  static bool parseIcd9Code(const std::string& text, std::array<std::int16_t, 3>& out) {
    out = {};
    std::size_t at = 0;
    int n = 0;
    while (true) {
      const std::size_t dot = text.find('.', at);
      const std::string part = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
      if (n == 3 || part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos)
        return false;
      const long v = std::stol(part);
      if (v > 32767) return false;
      out[static_cast<std::size_t>(n++)] = static_cast<std::int16_t>(v);
      if (dot == std::string::npos) return n >= 2;
      at = dot + 1;
    }
  }

  void icd9Statement(const std::vector<Token>& t) {
    if (t.size() < 4 || t[1].kind != Token::word || t[2].text != ":")
      return error("expected: icd9 FRAME : CODE [\"TEXT\"] CODE [\"TEXT\"] ...");
    Icd9Def d;
    d.frame = t[1].text;
    d.loc = loc_;
    for (std::size_t i = 3; i < t.size(); ++i) {
      Icd9CodeDef c;
      c.loc = loc_;
      if (t[i].kind != Token::word || !parseIcd9Code(t[i].text, c.code))
        return error("'" + t[i].text + "' is not an ICD9 code (250.1 or 250.1.2, numbers of 0 to 32767)");
      if (i + 1 < t.size() && t[i + 1].kind == Token::string) c.text = t[++i].text;
      d.codes.push_back(std::move(c));
    }
    out_.icd9.push_back(std::move(d));
  }

  void articleStatement(const std::vector<Token>& t) {
    if (t.size() != 3 || t[1].kind != Token::word || t[2].kind != Token::string)
      return error("expected: article YEAR \"TITLE\"");
    if (t[1].text.find_first_not_of("0123456789") != std::string::npos || t[1].text.size() != 4 ||
        std::stoi(t[1].text) < 1985 || std::stoi(t[1].text) > 1991)
      return error("the year of an article is one of 1985 to 1991, not '" + t[1].text + "'");
    ArticleDef a;
    a.year = std::stoi(t[1].text);
    a.lines.push_back(t[2].text);
    a.loc = loc_;
    out_.articles.push_back(std::move(a));
    article_ = static_cast<int>(out_.articles.size()) - 1;
  }

  // Inside an article: a line of its text, its key words, or the end.
  void articleBodyStatement(const std::vector<Token>& t) {
    ArticleDef& a = out_.articles[static_cast<std::size_t>(article_)];
    if (t[0].kind == Token::string) {
      if (t.size() != 1) return error("a line of an article is one quoted text");
      a.lines.push_back(t[0].text);
      return;
    }
    if (t[0].kind == Token::word && t[0].text == "keywords") {
      if (t.size() < 2) return error("expected: keywords WORD ...");
      for (std::size_t i = 1; i < t.size(); ++i) {
        const std::string& w = t[i].text;
        if (t[i].kind != Token::word || w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
          return error("a key word is made of letters, not '" + w + "'");
        a.keywords.push_back(w);
      }
      return;
    }
    if (t[0].kind == Token::word && t[0].text == "end" && t.size() == 1) {
      article_ = -1;
      return;
    }
    error("an article holds quoted lines, keywords and its end");
  }

  void wordRelationStatement(const std::vector<Token>& t) {
    std::vector<RelationToken> rest;
    for (std::size_t i = 1; i < t.size(); ++i) rest.push_back({t[i].kind == Token::string, t[i].text});
    std::string err;
    if (!parseWordRelationStatement(t[0].text, rest, loc_, out_, err)) error(err);
  }

  std::string file_;
  KbSource& out_;
  Diagnostics& diags_;
  SourceLoc loc_;
  int article_ = -1;  // the article being read, or -1
  int frame_ = -1;
  int group_ = -1;
  bool broken_ = false;  // the open frame's head was malformed: its body is skipped
  std::string comment_;   // comment lines since the last statement or blank line
};

}  // namespace

bool logicTokens(std::string_view text, const SourceLoc& loc, std::vector<LogicToken>& out) {
  std::vector<Token> toks;
  std::string err;
  if (!lexLine(text, toks, err)) return false;
  out.clear();
  for (const Token& t : toks) {
    if (t.kind == Token::string) return false;
    LogicToken l;
    l.text = t.text;
    l.loc = loc;
    l.kind = t.kind == Token::punct ? LogicToken::punct : isNumberText(t.text) ? LogicToken::number : LogicToken::word;
    out.push_back(l);
  }
  return true;
}

void parseSourceText(std::string_view text, const std::string& fileName, KbSource& out, Diagnostics& diags) {
  Parser(fileName, out, diags).run(text);
}

bool parseSourcePath(const std::filesystem::path& path, KbSource& out, Diagnostics& diags) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    for (const auto& e : fs::directory_iterator(path, ec))
      if (e.is_regular_file() && e.path().extension() == ".kb") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      diags.error({path.string(), 0}, "the folder holds no .kb file");
      return false;
    }
  } else if (fs::is_regular_file(path, ec)) {
    files.push_back(path);
  } else {
    diags.error({path.string(), 0}, "no such file or folder");
    return false;
  }
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      diags.error({f.string(), 0}, "cannot be read");
      continue;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    parseSourceText(ss.str(), f.string(), out, diags);
  }
  return diags.empty();
}

}  // namespace zorad::kbc

#include "tools/kbc/logic_compiler.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "inference/frame_logic.h"
#include "tools/kbc/source_parser.h"

namespace zorad::kbc {

void emitConstant(std::vector<std::uint8_t>& out, float v, bool yesNoLetters) {
  if (yesNoLetters && v == 5.0f) {
    out.push_back(pcodeop::yes);
    return;
  }
  if (yesNoLetters && v == 1.0f) {
    out.push_back(pcodeop::no);
    return;
  }
  out.push_back(pcodeop::operand);
  if (v == std::floor(v) && v >= 0 && v <= 255) {
    out.push_back(pcodeop::uint8Const);
    out.push_back(static_cast<std::uint8_t>(v));
  } else if (v == std::floor(v) && v >= -32768 && v <= 32767) {
    auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    out.push_back(pcodeop::int16Const);
    out.push_back(static_cast<std::uint8_t>(s >> 8));
    out.push_back(static_cast<std::uint8_t>(s));
  } else {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    out.push_back(pcodeop::floatConst);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
}

bool isRange(std::uint8_t a, std::uint8_t b) {
  const bool lowA = a == pcodeop::atLeast || a == pcodeop::above, lowB = b == pcodeop::atLeast || b == pcodeop::above;
  const bool upA = a == pcodeop::atMost || a == pcodeop::below, upB = b == pcodeop::atMost || b == pcodeop::below;
  return (lowA && upB) || (upA && lowB);
}

std::uint8_t deriveItemKind(const ItemUse* use, std::optional<Condition>& cond) {
  if (cond) return 3;
  bool allNegated = false;
  if (use) {
    allNegated = !use->tests.empty();
    for (const auto& [op, v] : use->tests) {
      const bool yesNo = op == pcodeop::equal && (v == 5.0f || v == 1.0f);
      if (!(op == pcodeop::equal && v == 1.0f)) allNegated = false;
      if (yesNo) continue;
      if (!cond) {
        cond = Condition{op, v, 0, 0};
      } else if (cond->op2 == 0 && isRange(cond->op1, op)) {
        cond->op2 = op;
        cond->v2 = v;
      }
    }
  }
  if (cond) return 3;
  return allNegated ? 2 : 1;
}

namespace {

struct Test {
  int item = 0;
  std::uint8_t op = pcodeop::equal;
  float value = 5.0f;
};

struct Cond {
  enum Kind { test, andNode, orNode, list } kind = test;
  Test leaf;
  std::unique_ptr<Cond> left, right;
  std::vector<Test> elements;
  int count = 0;
};

struct Expr {
  enum Kind { item, constant, binary } kind = constant;
  int itemNumber = 0;
  float value = 0;
  std::uint8_t op = 0;  // 3 + 4 - 5 * 6 /
  std::unique_ptr<Expr> left, right;
};

std::uint8_t comparison(const std::string& t) {
  if (t == "=") return pcodeop::equal;
  if (t == "<>") return pcodeop::notEqual;
  if (t == ">=") return pcodeop::atLeast;
  if (t == "<=") return pcodeop::atMost;
  if (t == "<") return pcodeop::below;
  if (t == ">") return pcodeop::above;
  return 0;
}

class LogicParser {
public:
  LogicParser(const std::vector<LogicToken>& t, const std::map<std::string, int>& items, Diagnostics& d,
              const SourceLoc& loc, CompiledLogic& out)
      : t_(t), items_(items), diags_(d), loc_(loc), out_(out) {}

  bool failed() const { return failed_; }

  std::unique_ptr<Cond> condition() {
    auto left = conjunction();
    while (!failed_ && is("or")) {
      ++i_;
      auto n = std::make_unique<Cond>();
      n->kind = Cond::orNode;
      n->left = std::move(left);
      n->right = conjunction();
      left = std::move(n);
    }
    return left;
  }

  std::unique_ptr<Expr> expression() {
    auto left = term();
    while (!failed_ && (is("+") || is("-"))) {
      auto n = std::make_unique<Expr>();
      n->kind = Expr::binary;
      n->op = is("+") ? pcodeop::listOrAdd : pcodeop::subtract;
      ++i_;
      n->left = std::move(left);
      n->right = term();
      left = std::move(n);
    }
    return left;
  }

  bool is(const char* text) const { return i_ < t_.size() && t_[i_].text == text; }
  bool atEnd() const { return i_ >= t_.size(); }
  void expectEnd() {
    if (!failed_ && !atEnd()) fail("unexpected '" + t_[i_].text + "' in the logic");
  }
  void fail(const std::string& msg) {
    if (failed_) return;
    failed_ = true;
    diags_.error(i_ < t_.size() ? t_[i_].loc : (t_.empty() ? loc_ : t_.back().loc), msg);
  }
  void skip() { ++i_; }

private:
  std::unique_ptr<Cond> conjunction() {
    auto left = unary();
    while (!failed_ && is("and")) {
      ++i_;
      auto n = std::make_unique<Cond>();
      n->kind = Cond::andNode;
      n->left = std::move(left);
      n->right = unary();
      left = std::move(n);
    }
    return left;
  }

  std::unique_ptr<Cond> unary() {
    auto n = std::make_unique<Cond>();
    if (failed_) return n;
    if (is("(")) {
      ++i_;
      n = condition();
      if (!failed_ && !is(")")) fail("expected ')' in the logic");
      ++i_;
      return n;
    }
    if (i_ < t_.size() && t_[i_].kind == LogicToken::number && i_ + 1 < t_.size() && t_[i_ + 1].text == "of") {
      return list();
    }
    n->leaf = leafTest();
    return n;
  }

  std::unique_ptr<Cond> list() {
    auto n = std::make_unique<Cond>();
    n->kind = Cond::list;
    const std::size_t countAt = i_;
    float c = 0;
    parseFloat(t_[i_].text, c);
    i_ += 2;
    if (!is("(")) {
      fail("expected '(' after 'of'");
      return n;
    }
    ++i_;
    for (;;) {
      if (is("(") || (i_ < t_.size() && t_[i_].kind == LogicToken::number)) {
        fail("the elements of a list are single tests (NAME, not NAME or NAME OP NUMBER)");
        return n;
      }
      n->elements.push_back(leafTest());
      if (failed_) return n;
      if (is(",")) {
        ++i_;
        continue;
      }
      if (is(")")) {
        ++i_;
        break;
      }
      fail("expected ',' or ')' in the list");
      return n;
    }
    const int m = static_cast<int>(n->elements.size());
    if (c != std::floor(c) || c < 1 || c > m) {
      std::size_t keep = i_;
      i_ = countAt;
      fail("the count of \"N of (...)\" must be a whole number from 1 to the " + std::to_string(m) +
           " listed tests");
      i_ = keep;
      return n;
    }
    if (m < 2) {
      i_ = countAt;
      fail("a list needs at least two tests");
      return n;
    }
    n->count = static_cast<int>(c);
    return n;
  }

  int itemRef() {
    if (atEnd()) {
      fail("the logic ends where an item was expected");
      return 0;
    }
    const LogicToken& tok = t_[i_];
    if (tok.kind != LogicToken::word) {
      fail("expected an item, not '" + tok.text + "'");
      return 0;
    }
    auto it = items_.find(tok.text);
    if (it == items_.end()) {
      fail("'" + tok.text + "' is not an item of this frame");
      return 0;
    }
    ++i_;
    return it->second;
  }

  float number() {
    if (atEnd() || t_[i_].kind != LogicToken::number) {
      fail(atEnd() ? "the logic ends where a number was expected" : "expected a number, not '" + t_[i_].text + "'");
      return 0;
    }
    float v = 0;
    parseFloat(t_[i_++].text, v);
    return v;
  }

  Test leafTest() {
    Test t;
    if (is("not")) {
      ++i_;
      t.item = itemRef();
      t.value = 1.0f;
      record(t);
      return t;
    }
    t.item = itemRef();
    if (failed_) return t;
    std::uint8_t op = i_ < t_.size() ? comparison(t_[i_].text) : 0;
    if (op) {
      ++i_;
      t.op = op;
      t.value = number();
    }
    record(t);
    return t;
  }

  void record(const Test& t) {
    if (!failed_) out_.uses[t.item].tests.push_back({t.op, t.value});
  }

  std::unique_ptr<Expr> term() {
    auto left = factor();
    while (!failed_ && (is("*") || is("/"))) {
      auto n = std::make_unique<Expr>();
      n->kind = Expr::binary;
      n->op = is("*") ? pcodeop::multiply : pcodeop::divide;
      ++i_;
      n->left = std::move(left);
      n->right = factor();
      left = std::move(n);
    }
    return left;
  }

  std::unique_ptr<Expr> factor() {
    auto n = std::make_unique<Expr>();
    if (failed_) return n;
    if (is("(")) {
      ++i_;
      n = expression();
      if (!failed_ && !is(")")) fail("expected ')' in the expression");
      ++i_;
      return n;
    }
    if (i_ < t_.size() && t_[i_].kind == LogicToken::number) {
      n->kind = Expr::constant;
      n->value = number();
      return n;
    }
    n->kind = Expr::item;
    n->itemNumber = itemRef();
    if (!failed_) out_.uses[n->itemNumber].inExpression = true;
    return n;
  }

  const std::vector<LogicToken>& t_;
  const std::map<std::string, int>& items_;
  Diagnostics& diags_;
  SourceLoc loc_;
  CompiledLogic& out_;
  std::size_t i_ = 0;
  bool failed_ = false;
};

void emitTest(std::vector<std::uint8_t>& out, const Test& t) {
  out.push_back(pcodeop::operand);
  out.push_back(pcodeop::item);
  out.push_back(static_cast<std::uint8_t>(t.item));
  emitConstant(out, t.value, t.op == pcodeop::equal);
  out.push_back(t.op);
}

void emitCond(std::vector<std::uint8_t>& out, const Cond& c) {
  switch (c.kind) {
    case Cond::test:
      emitTest(out, c.leaf);
      break;
    case Cond::andNode:
    case Cond::orNode:
      emitCond(out, *c.left);
      emitCond(out, *c.right);
      out.push_back(c.kind == Cond::andNode ? pcodeop::logicAnd : pcodeop::logicOr);
      break;
    case Cond::list:
      // element 1, element 2, 3, element 3, 3, ... element M, 3, count, >=
      for (std::size_t k = 0; k < c.elements.size(); ++k) {
        emitTest(out, c.elements[k]);
        if (k >= 1) out.push_back(pcodeop::listOrAdd);
      }
      emitConstant(out, static_cast<float>(c.count), false);
      out.push_back(pcodeop::atLeast);
      break;
  }
}

void emitExpr(std::vector<std::uint8_t>& out, const Expr& e) {
  switch (e.kind) {
    case Expr::item:
      out.insert(out.end(), {pcodeop::operand, pcodeop::item, static_cast<std::uint8_t>(e.itemNumber)});
      break;
    case Expr::constant:
      emitConstant(out, e.value, true);
      break;
    case Expr::binary:
      emitExpr(out, *e.left);
      emitExpr(out, *e.right);
      out.push_back(e.op);
      break;
  }
}

void putSkip(std::vector<std::uint8_t>& out, std::size_t at, std::size_t skip) {
  out[at + 1] = static_cast<std::uint8_t>(skip >> 8);
  out[at + 2] = static_cast<std::uint8_t>(skip);
}

}  // namespace

bool compileLogic(const std::vector<LogicToken>& tokens, FrameKind kind, const std::map<std::string, int>& items,
                  CompiledLogic& out, Diagnostics& diags, const SourceLoc& statementLoc) {
  out = {};
  LogicParser p(tokens, items, diags, statementLoc, out);
  auto cond = p.condition();
  if (p.failed()) return false;
  std::vector<std::uint8_t>& b = out.bytes;
  emitCond(b, *cond);
  if (kind == FrameKind::boolean) {
    p.expectEnd();
    if (p.failed()) return false;
    b.push_back(pcodeop::endLogic);
    return true;
  }
  // Value frame: CONDITION 21 hi lo THEN 2 91 0 [22 hi lo ELSE 2 91 0] 88. The then-skip leads
  // from the 21 to the byte before the ELSE expression (or before the 88).
  if (!p.is("then")) {
    p.fail(p.atEnd() ? "a value frame's logic needs 'then' and a value" : "expected 'then', not the rest of the logic");
    return false;
  }
  p.skip();
  auto thenExpr = p.expression();
  std::unique_ptr<Expr> elseExpr;
  if (!p.failed() && p.is("else")) {
    p.skip();
    elseExpr = p.expression();
  }
  p.expectEnd();
  if (p.failed()) return false;
  const std::size_t thenAt = b.size();
  b.insert(b.end(), {pcodeop::endPart, 0, 0});
  emitExpr(b, *thenExpr);
  b.insert(b.end(), {pcodeop::endExpression, pcodeop::item, 0});
  if (elseExpr) {
    const std::size_t elseAt = b.size();
    b.insert(b.end(), {pcodeop::elseMark, 0, 0});
    putSkip(b, thenAt, b.size() - 1 - thenAt);
    emitExpr(b, *elseExpr);
    b.insert(b.end(), {pcodeop::endExpression, pcodeop::item, 0});
    putSkip(b, elseAt, b.size() - 1 - elseAt);
  } else {
    putSkip(b, thenAt, b.size() - 1 - thenAt);
  }
  b.push_back(pcodeop::endLogic);
  return true;
}

}  // namespace zorad::kbc

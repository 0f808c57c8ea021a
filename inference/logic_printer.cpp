/*
 * Turns postfix pcode into infix text on a stack of text pieces. Printer::run walks the bytes
 * once: operands and finished tests push a piece, an operator pops two and pushes them joined, and
 * a complete rule ends as a single entry. Each piece remembers the operator that joined it, from
 * which the next join decides on parentheses. printFrameLogic drives the Printer, with
 * frameLogicText and ruleDisplayText layered on it; listFrameGroups works apart from them on the
 * code table.
 */
#include "inference/logic_printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "inference/frame_logic.h"
#include "kb/descriptions.h"
#include "kb/format.h"
#include "inference/inference_context.h"

namespace zorad {
namespace {

constexpr int kTextStackEntries = 100;

// An op of 0 marks a piece the joins never wrap in parentheses: a letter, a number, a plain test
// such as A > 5, a list or a counted group.
struct TextEntry {
  std::string text;
  std::uint8_t op = 0;  // the last two-operand operator joined into this entry, 0 for none
};

std::string integerText(float v) {
  char buffer[64];
  // Constants come from the pcode as they are: NaN and huge values too.
  formatIntegerWidth(buffer, truncatedWithin(v, -2000000000L, 2000000000L), 5);
  return buffer;
}

// A number as the rules show it: whole numbers as integers, others trimmed to the decimals.
// The number formats take magnitudes, so the sign is written here.
std::string numberText(float v, int decimals) {
  if (std::isnan(v)) return "?";
  if (v == std::trunc(v)) return integerText(v);
  if (v < 0) return "-" + numberText(-v, decimals);
  char buffer[96];
  formatTrimmed(buffer, v, decimals);
  std::string text = buffer;
  // Zeros are cut only after a decimal point; a bare 100 would otherwise shrink to 1.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

// 1 gives character 65, A, and 26 gives Z.
std::string letter(int n) { return std::string(1, static_cast<char>(n + 64)); }

const char* comparisonText(std::uint8_t op) {
  switch (op) {
    case pcodeop::equal: return " = ";
    case pcodeop::notEqual: return " <> ";
    case pcodeop::atLeast: return " >= ";
    case pcodeop::atMost: return " <= ";
    case pcodeop::below: return " < ";
    case pcodeop::above: return " > ";
  }
  return " ? ";
}

std::string parenthesised(const std::string& t) { return "(" + t + ")"; }

// itemNumber and value hold the operands of a plain test until its comparison makes one leaf of
// them; in arithmetic and in then or else parts operands go on the stack at once. An error ends
// run but keeps the stack.
struct Printer {
  const KnowledgeBase& kb;
  std::uint8_t kind;
  std::vector<TextEntry> stack;
  int itemNumber = 0;  // the operand-table entry being filled
  std::uint8_t comparison = 0;
  float value = 0;
  bool inThenElse = false, inElse = false, itemSeen = false, arithmetic = false;
  bool stop = false, error = false;
  int thenMarks = 0;

  void push(std::string text, std::uint8_t op = 0) {
    if (stack.size() >= kTextStackEntries) {
      error = true;
      return;
    }
    stack.push_back({std::move(text), op});
  }

  // Takes the top two entries as lower L and upper R; false (error) when there are not two.
  bool popTwo(TextEntry& l, TextEntry& r) {
    // Checked before anything is popped, so a lone piece survives as the text printed before the
    // fault.
    if (stack.size() < 2) {
      error = true;
      return false;
    }
    r = std::move(stack.back());
    stack.pop_back();
    l = std::move(stack.back());
    stack.pop_back();
    return true;
  }

  // " and ", " or " and the comparisons of arithmetic.
  void joinLogical(const char* word, std::uint8_t t) {
    TextEntry l, r;
    if (!popTwo(l, r)) return;
    std::string left, right;
    // A chain of one operator needs no parentheses: A and B and C. An or on the right of an and
    // does: A and (B or C).
    if (l.op == t || l.op == 0) {
      left = l.text;
      right = r.op != 0 && r.op != t ? parenthesised(r.text) : r.text;
    } else {
      // A or B joined with C by and gives (A or B) and C; A + B compared with 5 gives (A + B) > 5.
      left = parenthesised(l.text);
      right = r.op != 0 ? parenthesised(r.text) : r.text;
    }
    push(left + word + right, t);
  }

  void joinProduct(const char* word, std::uint8_t t) {
    TextEntry l, r;
    if (!popTwo(l, r)) return;
    // A sum or difference on the left is wrapped, as the product would otherwise bind just its
    // last term: (A + B) * C.
    const bool leftParens = l.op != 0 && l.op != pcodeop::multiply && l.op != pcodeop::divide;
    const bool rightParens = r.op != 0 && !(!leftParens && r.op == t);
    push((leftParens ? parenthesised(l.text) : l.text) + word + (rightParens ? parenthesised(r.text) : r.text), t);
  }

  void joinPlain(const char* word, std::uint8_t t) {
    TextEntry l, r;
    if (!popTwo(l, r)) return;
    push(l.text + word + r.text, t);
  }

  // Looks ahead from an item operand to its first operator: arithmetic or a test.
  bool arithmeticAhead(std::int32_t q) const {
    // Operands are skipped by their full length, since a constant's bytes could equal an opcode.
    // For A, B, 3 the scan stops at the 3 and reports arithmetic; for A, a constant and 13 it
    // stops at the 13 and reports a test.
    const std::int32_t last = kb.pcodeLastOffset;
    while (q <= last) {
      const std::uint8_t b = kb.pcodeAt(q)[0];
      if (b == pcodeop::operand) {
        if (q + 1 > last) return false;
        // An unknown operand form is stepped over as two bytes; printing stops there anyway.
        const int length = instructionLength(b, kb.pcodeAt(q)[1]);
        q += length != 0 ? length : 2;
        continue;
      }
      if (b >= pcodeop::listOrAdd && b <= pcodeop::divide)
        return !(q + 1 <= last && kb.pcodeAt(q + 1)[0] == pcodeop::notEqual);
      return false;  // a comparison, and, or: a test; 21 or anything else ends the scan
    }
    return false;
  }

  // Ends at 88, at the 21 that closes the logic, at the end of the area, or on stop or error. An
  // offset past the last byte prints nothing and is no error.
  void run(std::int32_t pos) {
    const std::int32_t last = kb.pcodeLastOffset;
    if (pos < 0 || kb.pcode.data == nullptr) {
      error = true;
      return;
    }
    while (!stop && !error && pos <= last) {
      const std::uint8_t* p = kb.pcodeAt(pos);
      const std::int32_t available = last - pos + 1;
      const std::uint8_t b = p[0];
      // Read before the switch, so for an item operand it still reflects the previous item; that
      // case tests the fresh arithmetic flag itself.
      const bool expression = inThenElse || arithmetic;
      if (b == pcodeop::endLogic) break;
      if (b == pcodeop::endPart) {
        ++thenMarks;
        // In a value frame the first 21 is the then marker and the second ends the logic; for
        // other kinds the first one ends it.
        if (kind != framekind::value || thenMarks >= 2) break;
        inThenElse = true;
        pos += instructionLength(b);
        continue;
      }
      switch (b) {
        case pcodeop::elseMark:
          inElse = true;
          break;
        case pcodeop::operand:
          if (available >= 3 && p[1] == pcodeop::item) {
            itemNumber = p[2];
            comparison = 0;
            arithmetic = arithmeticAhead(pos);
            itemSeen = true;
            if (inThenElse || arithmetic) push(letter(itemNumber));
          } else {
            float v = 0;
            const int length = decodeConstant(p, available, v);
            if (length == 0) {
              error = true;
              break;
            }
            // Kept for the comparison that follows: in the test A > 7.5 nothing is pushed until
            // the 13 arrives.
            value = v;
            if (expression) push(formatOperand(99, 0, v));
          }
          break;
        case pcodeop::yes:
        case pcodeop::no:
          value = b == pcodeop::yes ? codevalue::yes : codevalue::no;
          if (expression) push(formatOperand(99, 0, value));
          break;
        case pcodeop::equal:
        case pcodeop::notEqual:
        case pcodeop::atLeast:
        case pcodeop::atMost:
        case pcodeop::below:
        case pcodeop::above:
          // Each comparison clears itemSeen, so a >= or > with no item since the last one must
          // count a list. A, B, C with count 2 gives 2 of (A, B, C) for >= and 3 of (A, B, C) for
          // >.
          if (!itemSeen && (b == pcodeop::atLeast || b == pcodeop::above)) {
            // A list count: "at least c" (>=) or "more than c" (>, at least c + 1).
            if (stack.empty()) {
              error = true;
              break;
            }
            const float n = b == pcodeop::above ? std::trunc(value) + 1.0f : value;
            TextEntry& top = stack.back();
            top.text = integerText(n) + " of (" + top.text + ")";
            top.op = 0;
          } else if (arithmetic) {
            joinLogical(comparisonText(b), b);
          } else {
            comparison = b;
            push(formatOperand(itemNumber, b, value));
          }
          itemSeen = false;
          break;
        case pcodeop::logicAnd:
          joinLogical(" and ", b);
          break;
        case pcodeop::logicOr:
          joinLogical(" or ", b);
          break;
        case pcodeop::listOrAdd:
          if (expression)
            joinPlain(" + ", b);
          else
            joinPlain(", ", 0);
          break;
        case pcodeop::subtract:
          joinPlain(" - ", b);
          break;
        case pcodeop::multiply:
          joinProduct(" * ", b);
          break;
        case pcodeop::divide:
          joinProduct(" / ", b);
          break;
        case pcodeop::endExpression: {
          if (available < 3 || p[1] != pcodeop::item) {
            error = true;
            break;
          }
          TextEntry l, r;
          // inThenElse stays set in the else part, so inElse has to be tested first. Condition A
          // with B + 2 gives (A) then B + 2, and C in the else part extends it to (A) then B + 2
          // else C.
          if (inElse) {
            if (popTwo(l, r)) push(l.text + " else " + r.text);
          } else if (inThenElse) {
            if (popTwo(l, r)) push("(" + l.text + ") then " + r.text);
            // Printing goes on only into an else part.
            const std::int32_t next = pos + instructionLength(b);
            if (kind == framekind::value && !(next <= last && kb.pcodeAt(next)[0] == pcodeop::elseMark))
              stop = true;
          }
          break;
        }
        default:
          error = true;
      }
      if (!error) pos += instructionLength(b, available > 1 ? p[1] : 0);
    }
  }
};

}  // namespace

std::string formatOperand(int itemNumber, std::uint8_t op, float value) {
  if (itemNumber == 99) return numberText(value, 6);
  if (op == 0) return letter(itemNumber);
  // A test for 5.0 prints as A and one for 1.0 as not A; other tests are written out, as in B >=
  // 7.5.
  if (op == pcodeop::equal && value == codevalue::yes) return letter(itemNumber);
  if (op == pcodeop::equal && value == codevalue::no) return "not " + letter(itemNumber);
  return letter(itemNumber) + comparisonText(op) + numberText(value, 3);
}

std::string printFrameLogic(const KnowledgeBase& kb, std::int32_t pcodeOffset, std::uint8_t frameKind, bool* ok) {
  Printer printer{kb, frameKind, {}};
  printer.run(pcodeOffset);
  if (ok) *ok = !printer.error;
  // The bottom entry is the whole rule when the logic was complete; after a fault it is the oldest
  // piece.
  return printer.stack.empty() ? std::string() : printer.stack.front().text;
}

std::string frameLogicText(const KnowledgeBase& kb, std::int16_t frame, bool* ok) {
  if (frame < 0 || frame >= kb.frameCount || kb.frameKind(frame) == framekind::bayesian) {
    if (ok) *ok = frame >= 0 && frame < kb.frameCount;
    return {};
  }
  return printFrameLogic(kb, kb.framePcodeOffset(frame), kb.frameKind(frame), ok);
}

std::string ruleDisplayText(const KnowledgeBase& kb, std::int16_t frame) {
  if (frame < 0 || frame >= kb.frameCount) return {};
  const std::uint8_t kind = kb.frameKind(frame);
  if (kind == framekind::bayesian) return {};
  std::string text = frameLogicText(kb, frame);
  if (kind != framekind::value) return "True if:  " + text;
  // Reports whether the ending matched: (A) then 5 else 1 becomes (A) true else false, while (A)
  // then 5 else 2 stays as it is.
  auto replaceEnding = [&](std::string_view ending, std::string_view by) {
    if (text.size() < ending.size() || text.compare(text.size() - ending.size(), ending.size(), ending) != 0)
      return false;
    text.replace(text.size() - ending.size(), ending.size(), by);
    return true;
  };
  if (!replaceEnding("then 5 else 1", "true else false")) replaceEnding("then 5", "true");
  return "Value if:  " + text;
}

std::vector<std::int16_t> listFrameGroups(InferenceContext& s) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> groups;
  const std::uint8_t first[1] = {kFrameCodeByte};
  std::int32_t i = kb.findCode(first, 1);
  // A key not found comes back negative; -4 turns into 3, the place to start from.
  if (i < 0) i = -i - 1;
  // With a short key the search may land inside the run of frame codes: go back to its start.
  while (i > 0 && kb.codeBytes(static_cast<std::int16_t>(i - 1))[0] == kFrameCodeByte) --i;
  for (; i < kb.codeCount; ++i) {
    const std::int16_t ci = static_cast<std::int16_t>(i);
    const std::uint8_t* code = kb.codeBytes(ci);
    if (code[0] != kFrameCodeByte) continue;
    if (kb.codeDepth(ci) == 0 && code[1] != 0 && code[1] != 2) groups.push_back(ci);
  }
  std::vector<std::pair<std::string, std::int16_t>> named;
  for (std::int16_t ci : groups) {
    char text[256];
    getDescription(s, text, ci, 255);
    named.emplace_back(text, ci);
  }
  // strcmp orders by byte, so capitals come before small letters; groups with equal texts keep
  // their table order.
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
    return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
  });
  groups.clear();
  for (const auto& n : named) groups.push_back(n.second);
  return groups;
}

}  // namespace zorad

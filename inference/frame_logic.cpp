/*
 * Runs the compiled postfix logic of a frame over its item slots and turns it into a closeness to
 * true and a closeness to false. runFrameLogic walks the instructions and drives an Interpreter
 * with two stacks: a test pushes one entry on both, an and gathers a group on the true stack while
 * taking the maximum on the false one, and an or does the reverse. Groups stay open under a count
 * marker, so that later operands can join, and collapse to a weighted mean when something else
 * needs them. runValueFrame first runs the condition this way, then continues from the position
 * where it stopped to pick the then or else expression, which evaluateValueExpression computes on
 * a plain float stack.
 */
#include "inference/frame_logic.h"

#include <algorithm>
#include <cstring>

#include "inference/logic_printer.h"
#include "inference/inference_context.h"

namespace zorad {
namespace {

// Tags below 200 are item numbers. groupAppend relies on this to recognise a repeated item, so a
// collapsed group, tagged 200, does not merge with its neighbour.
constexpr std::uint8_t kGroupResult = 200;
// Markers sit above the elements they count: two tests A and B joined by an and are stored as A,
// B, marker with degree 2.
constexpr std::uint8_t kAndMarker = 210;
constexpr std::uint8_t kListMarker = 220;

constexpr const char* kLogicErrorMessage = "An error was encountered in the frame logic code.";

// One test result, one collapsed group, or a marker. Interpreter::test fills the fields by
// position, so their order must match its push calls.
struct LogicEntry {
  std::uint8_t tag = 0;
  bool negativeTest = false;
  // Set when the degree rests on an actual answer. A decided degree of 0 vetoes its whole
  // and-group, while an undecided 0 only lowers the mean.
  bool decided = false;
  float degree = 0;  // in markers: the number of elements
  float weight = 0;
};

// One of the two evaluation stacks. Every operation checks its room, so damaged logic ends in
// an error instead of a read or write outside the stack.
struct LogicStack {
  LogicEntry e[kLogicStackEntries];
  int n = 0;

  bool push(const LogicEntry& x) {
    if (n >= kLogicStackEntries) return false;
    e[n++] = x;
    return true;
  }
  // Needs a non-empty stack; callers check n, or call topIs or belowTopIs, first.
  LogicEntry& top() { return e[n - 1]; }
  bool topIs(std::uint8_t tag) const { return n >= 1 && e[n - 1].tag == tag; }
  bool belowTopIs(std::uint8_t tag) const { return n >= 2 && e[n - 2].tag == tag; }
};

// The element count a marker holds; -1 when it does not fit the stack below the marker.
int markerCount(const LogicStack& st) {
  const float c = st.e[st.n - 1].degree;
  // Written as a negation so that a NaN count is refused too. With n = 3 the marker may claim at
  // most the 2 entries below it.
  if (!(c >= 1.0f) || c > static_cast<float>(st.n - 1)) return -1;
  return static_cast<int>(c);
}

// Weighted mean of the and-group below the marker on top; the group collapses into its first
// element's place.
bool combineGroup(LogicStack& st) {
  if (st.n < 1) return false;
  const int count = markerCount(st);
  if (count < 0) return false;
  const int base = st.n - 1 - count;
  float r[kLogicStackEntries];
  float sumR = 0.0f;
  float smallest = 1.0f;
  int smallestAt = -1;
  for (int i = 0; i < count; ++i) {
    const LogicEntry& x = st.e[base + i];
    // A test for a negative answer weighs 1 - weight, the complement of the item's TPR. The mean
    // uses 1/w, so the least common finding dominates: weight 0.9 met and weight 0.1 unmet and
    // undecided give (1.11 * 1 + 10 * 0) / 11.11 = 0.1.
    const float w = x.negativeTest ? 1.0f - x.weight : x.weight;
    r[i] = 1.0f / w;
    sumR += r[i];
    if (w < smallest) {
      smallest = w;
      smallestAt = base + i;
    }
  }
  float degree = 0.0f;
  bool veto = false;
  for (int i = 0; i < count; ++i) {
    const LogicEntry& x = st.e[base + i];
    degree += r[i] * x.degree / sumR;
    // One criterion answered against the group refutes it, whatever the other degrees are.
    if (x.degree == 0.0f && x.decided) veto = true;
  }
  if (veto) degree = 0.0f;
  LogicEntry& first = st.e[base];
  first.negativeTest = smallestAt >= 0 ? st.e[smallestAt].negativeTest : false;
  first.tag = kGroupResult;
  first.decided = degree >= 0.99f;
  first.degree = degree;
  // Drops the marker and all elements but the first: with count 2, n goes from 3 to 1.
  st.n -= count;
  return true;
}

// Combines the and-group just below the top, keeping the top above the result.
bool combineBelowTop(LogicStack& st) {
  // The top has to leave the stack first, because combineGroup works on a marker that is on top.
  // Pushing it back cannot run out of room, since the group has shrunk.
  const LogicEntry aside = st.top();
  --st.n;
  if (!combineGroup(st)) return false;
  return st.push(aside);
}

// Adds the top entry to the and-group under it, or opens a group of two. A, B becomes A, B, marker
// 2; with C on top of that it becomes A, B, C, marker 3, the marker moving up so that it stays
// above its elements.
bool groupAppend(LogicStack& st) {
  if (st.n < 2) return false;
  const int n = st.n;
  LogicEntry& top = st.e[n - 1];
  if (st.e[n - 2].tag == kAndMarker) {
    if (n >= 3 && st.e[n - 3].tag < kGroupResult && st.e[n - 3].tag == top.tag) {
      // the same item twice in one group: a range holds only when both tests hold fully
      if (!(st.e[n - 3].degree >= 1.0f && top.degree >= 1.0f)) st.e[n - 3].degree = 0.0f;
      // The repeated test is folded into the entry already in the group, so the marker is on top
      // again and its count stays as it was.
      --st.n;
    } else {
      LogicEntry marker = st.e[n - 2];
      st.e[n - 2] = top;
      marker.degree += 1.0f;
      st.e[n - 1] = marker;
    }
  } else if (top.tag < kGroupResult && st.e[n - 2].tag == top.tag) {
    // The same range rule without a marker: for x >= 3 and x <= 5 with x = 7, the degrees 1 and 0
    // leave a single entry of degree 0, and no group is opened.
    if (!(st.e[n - 2].degree > 0.99f && top.degree > 0.99f)) st.e[n - 2].degree = 0.0f;
    --st.n;
  } else {
    LogicEntry marker;
    marker.tag = kAndMarker;
    marker.degree = 2.0f;
    if (!st.push(marker)) return false;
  }
  // Two markers on top mean that the last operand was itself an open group. A, B, C, marker 2
  // gains a new marker 2; collapsing the inner group gives A, BC, marker 2, where the count is
  // right again.
  if (st.n > 1 && st.e[st.n - 2].tag == kAndMarker && st.e[st.n - 1].tag == kAndMarker)
    return combineBelowTop(st);
  return true;
}

// Or on the true side, and on the false side: the larger degree wins.
bool maxCombine(LogicStack& st) {
  // Open groups on either side must collapse first, otherwise a marker's element count would be
  // compared as if it were a degree.
  if (st.topIs(kAndMarker) && !combineGroup(st)) return false;
  if (st.belowTopIs(kAndMarker) && !combineBelowTop(st)) return false;
  if (st.n < 2) return false;
  LogicEntry& a = st.e[st.n - 2];
  const LogicEntry& b = st.e[st.n - 1];
  if (a.degree < b.degree) {
    a.tag = b.tag;
    a.decided = b.decided;
    a.degree = b.degree;
    a.weight = b.weight;
  }
  if (!(a.decided && b.decided)) a.decided = false;
  --st.n;
  return true;
}

// The list counterpart of groupAppend: the first separator turns A, B into A, B, marker 2, and
// each later one takes in one more element. Elements stay separate until keepBestOf learns how
// many are required.
bool listAppend(LogicStack& st) {
  // An and-group that is a list element is one element: combine it before it joins the list,
  // or its marker would be counted as an element and its count read as a degree.
  if (st.topIs(kAndMarker) && !combineGroup(st)) return false;
  if (st.belowTopIs(kAndMarker) && !combineBelowTop(st)) return false;
  if (st.n < 2) return false;
  const int n = st.n;
  if (st.e[n - 2].tag == kListMarker) {
    LogicEntry marker = st.e[n - 2];
    st.e[n - 2] = st.e[n - 1];
    marker.degree += 1.0f;
    st.e[n - 1] = marker;
    return true;
  }
  LogicEntry marker;
  marker.tag = kListMarker;
  marker.degree = 2.0f;
  return st.push(marker);
}

// Keeps the best keep elements of the list on top and combines them as an and-group.
int keepBestOf(LogicStack& st, int keep) {
  if (!st.topIs(kListMarker)) return logicerror::stack;
  const int count = markerCount(st);
  if (count < 0) return logicerror::stack;
  // Also rejects counts that cannot be met, such as 4 of 3, and a required count of 0.
  if (keep < 1 || keep > count) return logicerror::listCount;
  LogicEntry* first = &st.e[st.n - 1 - count];
  LogicEntry* last = first + count;
  const bool anyPositive = std::any_of(first, last, [](const LogicEntry& x) { return x.degree > 0.0f; });
  if (anyPositive) {
    // The highest degree comes first and, among equals, the heavier weight, so the elements that
    // best support the count are the ones kept.
    std::stable_sort(first, last, [](const LogicEntry& x, const LogicEntry& y) {
      if (x.degree != y.degree) return x.degree > y.degree;
      return x.weight > y.weight;
    });
  } else {
    // Nothing supports the list yet, so the heaviest elements stand in for it, marked undecided so
    // that their zeros do not act as refutations.
    std::stable_sort(first, last, [](const LogicEntry& x, const LogicEntry& y) { return x.weight > y.weight; });
    for (LogicEntry* x = first; x != last; ++x) x->decided = false;
  }
  LogicEntry marker;
  marker.tag = kAndMarker;
  marker.degree = static_cast<float>(keep);
  // An and-marker goes right after the kept elements, overwriting the first dropped one, or the
  // list marker itself when all are kept. The size is then cut to match, so combineGroup sees an
  // ordinary group.
  first[keep] = marker;
  st.n -= count - keep;
  if (keep > 1) {
    // A kept element at 0 means the count is not reached yet, which must lower the mean rather
    // than veto it: 2 of 3 with equal weights and one element met gives 0.5.
    for (int i = 0; i < keep; ++i)
      if (first[i].degree == 0.0f) first[i].decided = false;
    if (!combineGroup(st)) return logicerror::stack;
  } else {
    // With one element to keep there is nothing to average; dropping the marker leaves the best
    // entry itself on top.
    --st.n;
  }
  return logicerror::none;
}

// Constants are stored most significant byte first. Assembling them by shifts gives the same bits
// on any host byte order, and memcpy reinterprets them without aliasing or alignment trouble.
float bigEndianFloat(const std::uint8_t* p) {
  const std::uint32_t bits = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                             (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

double bigEndianDouble(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) bits = (bits << 8) | p[k];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Equality is exact float equality, and an operator not listed here yields false.
bool compare(float v, std::uint8_t op, float k) {
  switch (op) {
    case pcodeop::equal: return v == k;
    case pcodeop::notEqual: return v != k;
    case pcodeop::atLeast: return v >= k;
    case pcodeop::atMost: return v <= k;
    case pcodeop::below: return v < k;
    case pcodeop::above: return v > k;
  }
  return false;
}

// Outside what-if, a code in this range is treated by test() as unanswered, and
// evaluateValueExpression reads it as 0.
bool isHidden(std::uint8_t s) { return s >= 5 && s <= 29; }

// The slot of the frame whose itemNumber is n, or -1.
std::int32_t findSlot(const KnowledgeBase& kb, std::int32_t firstSlot, int itemCount, std::uint8_t n) {
  // A linear search in which the first match wins. The slot range must have been checked with
  // slotsInTable before.
  for (int k = 0; k < itemCount; ++k)
    if (kb.itemNumber(firstSlot + k) == n) return firstSlot + k;
  return -1;
}

bool slotsInTable(const KnowledgeBase& kb, std::int32_t firstSlot, int itemCount) {
  return firstSlot >= 0 && itemCount >= 0 && firstSlot + itemCount <= kb.slotCount;
}

// The state of one logic run. runFrameLogic initialises it by position, so members must not be
// reordered without changing that line.
struct Interpreter {
  InferenceContext& s;
  const KnowledgeBase& kb;
  std::int32_t firstSlot;
  int itemCount;
  // Either one of the special modes or, when positive and not one of those, the number of an item
  // whose degrees the caller supplies through inTrue and inFalse.
  int mode;
  // Indexed from the frame's first slot and read only in hypothetical mode. The value -2 stands
  // for unknown; for a nested logic frame the sign gives the direction and the size the closeness.
  const float* slotValues;
  float inTrue, inFalse;
  LogicStack trueStack, falseStack;
  // Set by an and or an or and cleared by the next test. An operator that follows its own kind
  // directly therefore has a finished group as its right operand.
  bool prevAnd = false, prevOr = false;

  // One test at pos (1 91 n ...); returns the error code and advances pos.
  int test(std::int32_t& pos) {
    const std::int32_t last = kb.pcodeLastOffset;
    prevAnd = prevOr = false;
    const std::uint8_t n = kb.pcodeAt(pos + 2)[0];
    const std::int32_t slot = findSlot(kb, firstSlot, itemCount, n);
    if (slot < 0) return logicerror::unknownItem;
    const std::int16_t ci = kb.itemCodeIndex(slot);
    if (ci < 0 || ci >= kb.codeCount) return logicerror::unknownItem;
    const std::uint8_t* code = kb.codeBytes(ci);
    const bool isFrame = code[0] == kFrameCodeByte;
    std::uint8_t st = kb.codeStatus(ci);
    const float x = kb.codeValue(ci);
    // A non-frame code of value kind 1 counts as unknown while its status is below 4;
    // evaluateValueExpression reads the same codes as 0.
    if (kb.valueKind(ci) == 1 && !isFrame && st < 4) st = status::unknown;

    const float tpr = kb.itemTPR(slot);
    // A condition weighs all tests alike, since 0.5 is its own complement. A TPR of 0 is raised to
    // 0.1 because combineGroup divides by the weight.
    const float weight = mode == kLogicCondition ? 0.5f : (tpr == 0.0f ? 0.1f : tpr);
    bool decided = false, negative = false;

    float k = 0;
    std::uint8_t op = 0;
    const std::int32_t operandAt = pos + instructionLength(pcodeop::operand, pcodeop::item);
    const int length = decodeOperand(kb.pcodeAt(operandAt), last - operandAt + 1, k, op);
    if (length == 0) return logicerror::valueOperand;

    const bool hypothetical = mode == kLogicHypothetical;
    const float hv = hypothetical ? slotValues[slot - firstSlot] : 0.0f;
    const bool itemMode = mode > 0 && mode != kLogicHypothetical && mode != kLogicCondition;
    // Comparing for equality with 1 asks for the answer no, so the test is negative and is weighed
    // by the complement of the TPR.
    const bool negatedEqual = op == pcodeop::equal && k == 1.0f;
    float t = 0, f = 0;
    bool clean = true;  // step "T >= 1 clears F" applies

    std::int16_t nested = -1;
    bool nestedLogicFrame = false;
    if (isFrame) {
      nested = kb.findFrame(code);
      nestedLogicFrame = nested < 0 || kb.frameKind(nested) != framekind::value;
    }

    if (itemMode && mode == n) {
      // The caller's pair is taken as it stands; clean is switched off so that neither degree
      // clears the other.
      t = inTrue;
      f = inFalse;
      clean = false;
    } else if (hypothetical && hv == -2.0f) {
      negative = negatedEqual;
      clean = false;
    } else if (!hypothetical && (st == 0 || st == status::unknown || isHidden(st))) {
      // An unanswered item pushes 0 on both stacks, undecided: it supports neither side and vetoes
      // neither.
      negative = negatedEqual;
      clean = false;
    } else if (isFrame && nestedLogicFrame && op == pcodeop::equal) {
      // A nested logic or bayesian frame passes on its closeness instead of a plain yes or no.
      // When it is asked for a no, the two sides swap: a supposed -0.3 gives t = 0.3 and f = 0. A
      // frame that is not found leaves both at 0.
      negative = k == 1.0f;
      if (nested >= 0) {
        const float ctt = kb.closenessToTrue(nested), ctf = kb.closenessToFalse(nested);
        if (k == 1.0f) {  // the frame is no
          if (hypothetical) {
            t = hv >= 0 ? 0.0f : -hv;
            f = hv >= 0 ? hv : 0.0f;
          } else {
            t = ctf;
            f = ctt;
          }
        } else {
          if (hypothetical) {
            t = hv >= 0 ? hv : 0.0f;
            f = hv >= 0 ? 0.0f : -hv;
          } else {
            t = ctt;
            f = ctf;
          }
        }
      }
      if (t > 0.99f || f > 0.99f) decided = true;
    } else {
      if (op < pcodeop::equal || op > pcodeop::above) return logicerror::valueOperand;
      float v;
      if (hypothetical) {
        v = hv;
      } else if (!isFrame) {
        const std::uint8_t r = status::reduced(st);
        v = r == status::yes ? codevalue::yes : r == status::no ? codevalue::no : x;
      } else if (nested < 0) {
        v = 0.0f;
      } else if (kb.frameKind(nested) == framekind::value) {
        v = kb.codeValue(ci);
      } else {
        v = kb.closenessToTrue(nested);
      }
      // The normal marker satisfies no comparison, not even notEqual.
      bool holds = compare(v, op, k) && v != codevalue::normal;
      negative = negatedEqual;
      // For a supposed answer with any operator but equal, 5 means the condition is met and 1 that
      // it is not, whatever the constant: x > 7 holds for a supposed 5.
      if (hypothetical && op != pcodeop::equal) {
        if (v == 5.0f) holds = true;
        else if (v == 1.0f) holds = false;
      }
      decided = isAnswered(kb, ci);
      t = holds ? 1.0f : 0.0f;
      f = holds ? 0.0f : 1.0f;
    }
    // Certainty on one side removes what is left on the other, which matters for nested frames: 1
    // and 0.2 become 1 and 0.
    if (clean) {
      if (t >= 1.0f) f = 0.0f;
      else if (f >= 1.0f) t = 0.0f;
    }
    // Both stacks get an entry for each test so that they stay in step. The flag is inverted on
    // the false side, so an item of TPR 0.9 weighs 0.9 towards true and 0.1 towards false.
    if (!trueStack.push({n, negative, decided, t, weight})) return logicerror::stack;
    if (!falseStack.push({n, !negative, decided, f, weight})) return logicerror::stack;
    pos = operandAt + length;
    return logicerror::none;
  }

  // An and needs all of its true sides but is refuted by a single false one, hence a group on the
  // true stack and a maximum on the false stack.
  int andOp() {
    // For A B and C D and and, the second group collapses to one element first, and the last and
    // then extends the first group to A, B, CD with a count of 3.
    if (prevAnd && trueStack.topIs(kAndMarker) && !combineGroup(trueStack)) return logicerror::stack;
    if (!groupAppend(trueStack)) return logicerror::stack;
    prevAnd = true;
    prevOr = false;
    if (!maxCombine(falseStack)) return logicerror::stack;
    return logicerror::none;
  }

  int orOp() {
    // The true side must be combined first, because the check below reads the degree of the whole
    // or from its top.
    if (!maxCombine(trueStack)) return logicerror::stack;
    if (prevOr && falseStack.topIs(kAndMarker) && !combineGroup(falseStack)) return logicerror::stack;
    if (!groupAppend(falseStack)) return logicerror::stack;
    prevOr = true;
    prevAnd = false;
    // The or holds (its true degree exceeds 0.98): the false degrees of the or-group just formed
    // go to 0. These are the elements under its marker, or the one entry a range of one item
    // merged into; the second and third entries from the top are that group only when it has
    // two elements, and may otherwise be another group's entries or the marker of an or-group
    // still open below (which then reads as a group of 0 elements).
    if (trueStack.n >= 1 && trueStack.top().degree > 0.98f && falseStack.n >= 1) {
      if (falseStack.topIs(kAndMarker)) {
        const int count = markerCount(falseStack);
        if (count < 0) return logicerror::stack;
        for (int i = 0; i < count; ++i) falseStack.e[falseStack.n - 2 - i].degree = 0.0f;
      } else {
        falseStack.top().degree = 0.0f;
      }
    }
    return logicerror::none;
  }

  // Takes the element just finished into the list on both stacks. If another item test follows,
  // the list goes on; otherwise the required count and its comparison must come next, and the list
  // is resolved.
  int listSeparator(std::int32_t& pos) {
    const std::int32_t last = kb.pcodeLastOffset;
    if (!listAppend(trueStack) || !listAppend(falseStack)) return logicerror::stack;
    const std::int32_t next = pos + 1;
    if (next + 1 <= last && kb.pcodeAt(next)[0] == pcodeop::operand && kb.pcodeAt(next)[1] == pcodeop::item) {
      pos = next;
      return logicerror::none;
    }
    float c = 0;
    std::uint8_t op = 0;
    const int length = next <= last ? decodeOperand(kb.pcodeAt(next), last - next + 1, c, op) : 0;
    if (length == 0) return logicerror::valueOperand;
    // More than 2 is the same as at least 3; besides that, only atLeast is accepted.
    if (op == pcodeop::above)
      c += 1.0f;
    else if (op != pcodeop::atLeast)
      return logicerror::listCount;
    if (!(c >= 0.0f) || c > static_cast<float>(kLogicStackEntries)) return logicerror::listCount;
    const int keepTrue = static_cast<int>(c);
    if (!falseStack.topIs(kListMarker)) return logicerror::stack;
    const int m = static_cast<int>(falseStack.top().degree);
    // The list is false once too few elements remain to reach the count: at least 2 of 5 fails
    // when 5 - 2 + 1 = 4 of them are false.
    const int keepFalse = m - keepTrue + 1;
    int err = keepBestOf(trueStack, keepTrue);
    if (err == logicerror::none) err = keepBestOf(falseStack, keepFalse);
    if (err != logicerror::none) return err;
    pos = next + length;
    return logicerror::none;
  }
};

}  // namespace

// Decodes a constant and the operator byte behind it, and returns the length of both, 4 for a
// one-byte integer constant. Returns 0 when the operator would lie outside the available bytes.
int decodeOperand(const std::uint8_t* b, std::int32_t available, float& value, std::uint8_t& op) {
  const int length = decodeConstant(b, available, value);
  if (length == 0 || length >= available) return 0;
  op = b[length];
  return length + 1;
}

// Length in bytes including the opcode, or 0 for an unknown opcode or operand form. The form
// matters only for operands.
int instructionLength(std::uint8_t opcode, std::uint8_t form) {
  switch (opcode) {
    case pcodeop::operand:
      switch (form) {
        case pcodeop::item:
        case pcodeop::uint8Const:
          return 3;
        case pcodeop::int16Const:
          return 4;
        case pcodeop::floatConst:
          return 6;
        case pcodeop::doubleConst:
          return 10;
        default:
          return 0;
      }
    case pcodeop::endExpression:
    case pcodeop::endPart:
    case pcodeop::elseMark:
      return 3;
    case pcodeop::logicAnd:
    case pcodeop::logicOr:
    case pcodeop::yes:
    case pcodeop::no:
    case pcodeop::endLogic:
      return 1;
  }
  const bool arithmetic = opcode >= pcodeop::listOrAdd && opcode <= pcodeop::divide;
  const bool comparison = opcode >= pcodeop::equal && opcode <= pcodeop::above;
  return arithmetic || comparison ? 1 : 0;
}

// Returns the number of bytes used, or 0 with value untouched when the bytes are cut short or are
// no constant. An item reference is refused here, as its value comes from the case.
int decodeConstant(const std::uint8_t* b, std::int32_t available, float& value) {
  if (available < 1) return 0;
  if (b[0] == pcodeop::yes) {
    value = codevalue::yes;
    return 1;
  }
  if (b[0] == pcodeop::no) {
    value = codevalue::no;
    return 1;
  }
  if (b[0] != pcodeop::operand || available < 2 || b[1] == pcodeop::item) return 0;
  const int length = instructionLength(b[0], b[1]);
  if (length == 0 || available < length) return 0;
  switch (b[1]) {
    case pcodeop::doubleConst:
      value = static_cast<float>(bigEndianDouble(b + 2));
      break;
    case pcodeop::int16Const:
      // The cast to a signed 16-bit type restores the sign: bytes FF FE give -2, not 65534.
      value = static_cast<float>(static_cast<std::int16_t>((b[2] << 8) | b[3]));
      break;
    case pcodeop::uint8Const:
      value = static_cast<float>(b[2]);
      break;
    case pcodeop::floatConst:
      value = bigEndianFloat(b + 2);
      break;
  }
  return length;
}

// Status 5 counts as answered here although isHidden covers it too, so the two tests are not
// complements.
bool isAnswered(const KnowledgeBase& kb, std::int16_t codeIndex) {
  const std::uint8_t st = kb.codeStatus(codeIndex);
  return (st >= 1 && st <= 5) || st >= 30;
}

// closenessTrue and closenessFalse are inputs as well as results: the starting pair serves the
// item selected by mode. On an error both keep their values. The return value is the position
// where the run stopped, from which runValueFrame goes on to the then part.
std::int32_t runFrameLogic(InferenceContext& s, std::int32_t firstSlot, int itemCount,
                           std::int32_t pcodeOffset, float& closenessTrue, float& closenessFalse,
                           int mode, const float* slotValues, int* error) {
  const KnowledgeBase& kb = s.kb;
  const std::int32_t last = kb.pcodeLastOffset;
  Interpreter in{s, kb, firstSlot, itemCount, mode, slotValues, closenessTrue, closenessFalse, {}, {}};
  int err = logicerror::none;
  std::int32_t pos = pcodeOffset;
  // These checks must precede the loop, since the reads of instructions, slots and supposed values
  // rely on them.
  if (pos < 0 || pos > last || kb.pcode.data == nullptr) err = logicerror::outOfArea;
  else if (!slotsInTable(kb, firstSlot, itemCount)) err = logicerror::unknownItem;
  else if (mode == kLogicHypothetical && slotValues == nullptr) err = logicerror::unknownItem;

  while (err == logicerror::none && pos <= last) {
    const std::uint8_t b = kb.pcodeAt(pos)[0];
    if (b == pcodeop::endPart || b == pcodeop::endLogic) break;
    switch (b) {
      case pcodeop::operand:
        if (pos + 2 > last) err = logicerror::outOfArea;
        else if (kb.pcodeAt(pos)[1] != pcodeop::item) err = logicerror::operandForm;
        else err = in.test(pos);
        break;
      case pcodeop::logicAnd:
        err = in.andOp();
        ++pos;
        break;
      case pcodeop::logicOr:
        err = in.orOp();
        ++pos;
        break;
      case pcodeop::listOrAdd:
        err = in.listSeparator(pos);
        break;
      default:
        err = logicerror::opcode;
    }
  }

  if (err == logicerror::none) {
    // The outermost group is still open when the logic ends and collapses here. Empty logic, or a
    // list whose count never came, ends in a stack error.
    for (LogicStack* st : {&in.trueStack, &in.falseStack}) {
      if (st->topIs(kAndMarker) && !combineGroup(*st)) err = logicerror::stack;
      if (st->n < 1 || st->topIs(kListMarker)) err = logicerror::stack;
    }
  }
  if (error) *error = err;
  if (err != logicerror::none) {
    s.messenger.showInfo(kLogicErrorMessage);
    return pos;
  }
  float t = in.trueStack.top().degree;
  float f = in.falseStack.top().degree;
  // Near certainty is rounded to certainty and the other side cleared: 0.995 and 0.004 become 1
  // and 0. The true side is tested first, so it wins if both are that high.
  if (t >= 0.99f) {
    t = 1.0f;
    f = 0.0f;
  } else if (f >= 0.99f) {
    f = 1.0f;
    t = 0.0f;
  }
  closenessTrue = t;
  closenessFalse = f;
  return pos;
}

// A postfix calculator: 6, 2, subtract leaves 4. Reaching an end mark or the end of the area
// before endExpression is no error, but result is then untouched and reached stays false, so
// callers need reached to know whether there is a value.
int evaluateValueExpression(InferenceContext& s, std::int32_t firstSlot, int itemCount,
                            std::int32_t pcodeOffset, float& result, bool* reached) {
  const KnowledgeBase& kb = s.kb;
  const std::int32_t last = kb.pcodeLastOffset;
  if (reached) *reached = false;
  if (pcodeOffset < 0 || kb.pcode.data == nullptr) return logicerror::outOfArea;
  if (!slotsInTable(kb, firstSlot, itemCount)) return logicerror::unknownItem;
  float stack[kValueStackEntries];
  int n = 0;
  std::int32_t pos = pcodeOffset;
  auto push = [&](float v) {
    if (n >= kValueStackEntries) return false;
    stack[n++] = v;
    return true;
  };
  while (pos <= last) {
    const std::uint8_t* p = kb.pcodeAt(pos);
    const std::int32_t available = last - pos + 1;
    switch (p[0]) {
      case pcodeop::endPart:
      case pcodeop::endLogic:
        return logicerror::none;
      case pcodeop::operand: {
        if (available < 2) return logicerror::outOfArea;
        if (p[1] == pcodeop::item) {
          if (available < 3) return logicerror::outOfArea;
          const std::int32_t slot = findSlot(kb, firstSlot, itemCount, p[2]);
          if (slot < 0) return logicerror::unknownItem;
          const std::int16_t ci = kb.itemCodeIndex(slot);
          if (ci < 0 || ci >= kb.codeCount) return logicerror::unknownItem;
          const std::uint8_t* code = kb.codeBytes(ci);
          const bool isFrame = code[0] == kFrameCodeByte;
          const std::uint8_t st = kb.codeStatus(ci);
          float v;
          // Items without a usable value count as 0 instead of stopping the expression, so a sum
          // is still formed from the others.
          if (st == 0 || isHidden(st) || (kb.valueKind(ci) == 1 && !isFrame && st < 4)) {
            v = 0.0f;
          } else if (isFrame) {
            const std::int16_t f = kb.findFrame(code);
            v = f < 0 ? 0.0f : kb.frameKind(f) == framekind::value ? kb.codeValue(ci) : kb.closenessToTrue(f);
          } else {
            const std::uint8_t r = status::reduced(st);
            v = r == status::yes ? codevalue::yes : r == status::no ? codevalue::no : kb.codeValue(ci);
            if (v == codevalue::normal) v = 0.0f;
          }
          if (!push(v)) return logicerror::stack;
          pos += instructionLength(p[0], p[1]);
        } else {
          float v = 0;
          const int length = decodeConstant(p, available, v);
          if (length == 0) {
            // Tells a known constant form that was cut off by the end of the area from a form that
            // does not exist.
            const bool knownForm = p[1] == pcodeop::doubleConst || p[1] == pcodeop::int16Const ||
                                   p[1] == pcodeop::uint8Const || p[1] == pcodeop::floatConst;
            return knownForm ? logicerror::outOfArea : logicerror::operandForm;
          }
          if (!push(v)) return logicerror::stack;
          pos += length;
        }
        break;
      }
      case pcodeop::yes:
      case pcodeop::no:
        if (!push(p[0] == pcodeop::yes ? codevalue::yes : codevalue::no)) return logicerror::stack;
        ++pos;
        break;
      case pcodeop::listOrAdd:
      case pcodeop::subtract:
      case pcodeop::multiply:
      case pcodeop::divide: {
        if (n < 2) return logicerror::stack;
        const float a = stack[n - 2], b = stack[n - 1];
        float r;
        switch (p[0]) {
          case pcodeop::listOrAdd: r = a + b; break;
          case pcodeop::subtract: r = a - b; break;
          case pcodeop::multiply: r = a * b; break;
          // Division by 0 yields 0, which keeps infinity and NaN from this cause out of the
          // frame's value.
          default: r = b == 0.0f ? 0.0f : a / b;
        }
        stack[n - 2] = r;
        --n;
        ++pos;
        break;
      }
      case pcodeop::endExpression:
        if (available < 2) return logicerror::outOfArea;
        if (p[1] != pcodeop::item) return logicerror::expressionEnd;
        if (n < 1) return logicerror::stack;
        result = stack[n - 1];
        if (reached) *reached = true;
        return logicerror::none;
      case pcodeop::logicAnd:
        return logicerror::expressionAnd;
      case pcodeop::logicOr:
        return logicerror::expressionOr;
      default:
        return logicerror::opcode;
    }
  }
  return logicerror::none;
}

bool chooseValueBranch(InferenceContext& s, std::int32_t firstSlot, int itemCount, std::int32_t thenOffset,
                       ValueFrameRun& run) {
  const KnowledgeBase& kb = s.kb;
  const std::int32_t last = kb.pcodeLastOffset;
  // The two bytes after the mark hold the distance to the else part, so they must lie inside the
  // area as well.
  if (thenOffset < 0 || thenOffset + 2 > last || kb.pcodeAt(thenOffset)[0] != pcodeop::endPart) {
    run.ok = false;
    return false;
  }
  const std::int32_t thenStart = thenOffset + instructionLength(pcodeop::endPart);
  run.ok = true;
  run.determined = false;
  // A then part that is just yes makes this a yes/no frame: a refuted condition gives no without
  // looking at an else part, and a condition not yet settled leaves the frame undetermined.
  if (thenStart + 1 <= last && kb.pcodeAt(thenStart)[0] == pcodeop::yes &&
      kb.pcodeAt(thenStart)[1] == pcodeop::endExpression) {
    if (run.closenessTrue > 0.999f) {
      run.value = codevalue::yes;
      run.determined = true;
    } else if (run.closenessFalse > 0.999f) {
      run.value = codevalue::no;
      run.determined = true;
    }
    return true;
  }
  std::int32_t start = -1;
  if (run.closenessTrue > 0.999f) {
    start = thenStart;
  } else {
    const std::uint8_t* q = kb.pcodeAt(thenOffset);
    // The distance is big-endian and counts from the byte after the mark: a mark at 100 with bytes
    // 0 and 20 leads to 121. This path is taken whenever the condition is not surely true, so also
    // while it is unknown.
    const std::int32_t elseAt = thenOffset + ((q[1] << 8) | q[2]) + 1;
    if (elseAt <= last && kb.pcodeAt(elseAt)[0] != pcodeop::endPart &&
        kb.pcodeAt(elseAt)[0] != pcodeop::endLogic)
      start = elseAt;
  }
  // No else part: the run is valid but has no value.
  if (start < 0) return true;
  // Evaluated into a copy, so run.value changes only when the expression was completed.
  float value = run.value;
  bool reached = false;
  if (evaluateValueExpression(s, firstSlot, itemCount, start, value, &reached) != logicerror::none) {
    run.ok = false;
    return false;
  }
  if (reached) {
    run.value = value;
    run.determined = true;
  }
  return true;
}

// Condition mode gives equal weights. If the condition fails to run, the default result is
// returned without a branch being tried.
ValueFrameRun runValueFrame(InferenceContext& s, std::int32_t firstSlot, int itemCount,
                            std::int32_t pcodeOffset) {
  ValueFrameRun run;
  float t = 0, f = 0;
  int err = logicerror::none;
  const std::int32_t stop =
      runFrameLogic(s, firstSlot, itemCount, pcodeOffset, t, f, kLogicCondition, nullptr, &err);
  if (err != logicerror::none) return run;
  run.closenessTrue = t;
  run.closenessFalse = f;
  const std::int32_t last = s.kb.pcodeLastOffset;
  if (stop > last || s.kb.pcodeAt(stop)[0] != pcodeop::endPart) {
    run.ok = true;  // a condition without a then part yields no value
    return run;
  }
  chooseValueBranch(s, firstSlot, itemCount, stop, run);
  return run;
}

// Decided on the printed logic text, so it depends on the exact wording and spacing frameLogicText
// produces; a change there must be matched here.
bool isYesNoValueFrame(const KnowledgeBase& kb, std::int16_t frame) {
  if (frame < 0 || frame >= kb.frameCount || kb.frameKind(frame) != framekind::value) return false;
  const std::string text = frameLogicText(kb, frame);
  auto endsWith = [&](std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  return endsWith("then 5") || endsWith("then 5 else 1");
}

}  // namespace zorad

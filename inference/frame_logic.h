// The frame-logic interpreter: runs the compiled postfix logic of boolean and value frames
// (pcode.zrd) into two degrees, closeness to true and closeness to false, weighting every item
// by its frequency in the disease, and evaluates the arithmetic of value frames.
//
// Instruction stream of one frame, from framePcodeOffset up to a 21 or 88 byte:
//   1 91 n          item operand (the frame's slot whose itemNumber is n)
//   1 95 d*8        double constant, most significant byte first
//   1 96 hi lo      signed 16-bit constant, most significant byte first
//   1 97 b          unsigned 8-bit constant
//   1 98 f*4        float constant, most significant byte first
//   75 "K" / 71 "G" the constants 5.0 (yes) and 1.0 (no)
//   8..13           comparison: = <> >= <= < >
//   24 / 25         and / or
//   3               list separator in logic (last one followed by count and 10 or 13);
//                   add in value expressions
//   4 5 6           subtract, multiply, divide (value expressions)
//   2 91 n          end of a value expression (n: the frame's own item number)
//   21 hi lo        end of a logic part; in value frames the "then" marker
//   22 hi lo        "else" marker (read by the printer only)
//   88 "X"          end of the frame's logic
// A test is: item operand, value operand, comparison.
// Value frame: CONDITION 21 hi lo THEN-expression 2 91 n [22 hi lo ELSE-expression 2 91 n] 88.
// The ELSE expression starts at (position of the 21) + (hi*256 + lo) + 1; when the byte there is
// 21 or 88 the frame has no else part.
#pragma once

#include <cstdint>

namespace zorad {

struct InferenceContext;
struct KnowledgeBase;

namespace pcodeop {
constexpr std::uint8_t operand = 1;
constexpr std::uint8_t endExpression = 2;
constexpr std::uint8_t listOrAdd = 3;
constexpr std::uint8_t subtract = 4;
constexpr std::uint8_t multiply = 5;
constexpr std::uint8_t divide = 6;
constexpr std::uint8_t equal = 8;
constexpr std::uint8_t notEqual = 9;
constexpr std::uint8_t atLeast = 10;
constexpr std::uint8_t atMost = 11;
constexpr std::uint8_t below = 12;
constexpr std::uint8_t above = 13;
constexpr std::uint8_t endPart = 21;  // also "then"
constexpr std::uint8_t elseMark = 22;
constexpr std::uint8_t logicAnd = 24;
constexpr std::uint8_t logicOr = 25;
constexpr std::uint8_t yes = 75;  // "K"
constexpr std::uint8_t no = 71;   // "G"
constexpr std::uint8_t endLogic = 88;  // "X"
// Operand forms after opcode 1.
constexpr std::uint8_t item = 91;
constexpr std::uint8_t doubleConst = 95;
constexpr std::uint8_t int16Const = 96;
constexpr std::uint8_t uint8Const = 97;
constexpr std::uint8_t floatConst = 98;
}  // namespace pcodeop

// The byte length of an instruction from its opcode and, after opcode 1, its operand form: 3 for
// an item operand and for the markers 2, 21 and 22 (each followed by two bytes); 10, 4, 3 and 6
// for the double, 16-bit, 8-bit and float constants; 1 for the others; 0 for an unknown opcode or
// operand form. Whether that many bytes follow is for the caller to check.
int instructionLength(std::uint8_t opcode, std::uint8_t form = 0);

// Modes of runFrameLogic; any other positive mode is an item number whose test takes its two
// degrees from the caller's input closeness values (what-if evaluation).
constexpr int kLogicNormal = 0;
constexpr int kLogicHypothetical = 200;  // every slot's value from slotValues (-2.0: not given)
constexpr int kLogicCondition = 888;     // condition of a value frame: all weights 0.5

// Error codes of the interpreter. 1, 3, 91 and 100 are those of the compiled logic's own
// checks; the others refuse damaged logic before it is read out of bounds.
namespace logicerror {
constexpr int none = 0;
constexpr int operandForm = 1;     // opcode 1 not followed by a known operand form
constexpr int expressionEnd = 2;   // opcode 2 not followed by 91
constexpr int listCount = 3;       // a list count with an operator other than >= or >, or out of range
constexpr int expressionAnd = 24;  // and in a value expression
constexpr int expressionOr = 25;   // or in a value expression
constexpr int valueOperand = 91;   // no value operand, or a comparison outside 8..13
constexpr int opcode = 100;        // unknown opcode
constexpr int outOfArea = 101;     // an offset or an instruction past the end of the pcode area
constexpr int stack = 102;         // a stack over- or underflows, or a group larger than the stack
constexpr int unknownItem = 103;   // an item number that no slot of the frame has
}  // namespace logicerror

constexpr int kLogicStackEntries = 100;
constexpr int kValueStackEntries = 50;

// Runs the logic at pcodeOffset over the frame's slots (firstSlot, itemCount). closenessTrue and
// closenessFalse are in-out: their input is used only in item-number mode; on success they are
// set, on an error they are left unchanged and the message "An error was encountered in the
// frame logic code." is shown. slotValues (mode 200 only) holds one float per slot of the frame.
// Returns the offset at which interpretation stopped (the 21 or 88 byte, the end of the area,
// or the error position); error (when given) receives the error code or 0.
std::int32_t runFrameLogic(InferenceContext& s, std::int32_t firstSlot, int itemCount,
                           std::int32_t pcodeOffset, float& closenessTrue, float& closenessFalse,
                           int mode, const float* slotValues, int* error = nullptr);

// Postfix arithmetic from pcodeOffset. Returns 0 and sets result when the bytes 2 91 n are
// reached; returns 0 and leaves result unchanged when a 21, an 88 or the end of the area comes
// first (reached, when given, tells the two apart); returns the error code otherwise. No message.
int evaluateValueExpression(InferenceContext& s, std::int32_t firstSlot, int itemCount,
                            std::int32_t pcodeOffset, float& result, bool* reached = nullptr);

// A value operand followed by its operator at bytes (available bytes may be read): returns the
// byte length of both (2 for "K"/"G", 11, 5, 4, 7 for the double, 16-bit, 8-bit and float
// constants) and sets value and op; 0 when the bytes are not a complete value operand.
int decodeOperand(const std::uint8_t* bytes, std::int32_t available, float& value, std::uint8_t& op);

// The constant of a value operand without an operator (K, G or 1 95/96/97/98 ...): its byte
// length and value, or 0 when the bytes are not one.
int decodeConstant(const std::uint8_t* bytes, std::int32_t available, float& value);

// True for codeStatus 1 to 5 or 30 and above.
bool isAnswered(const KnowledgeBase& kb, std::int16_t codeIndex);

// A value frame whose printed logic ends with "then 5" or "then 5 else 1".
bool isYesNoValueFrame(const KnowledgeBase& kb, std::int16_t frame);

// The outcome of running a value frame: the condition's closeness and the value.
struct ValueFrameRun {
  bool ok = false;          // false: the condition or an expression was damaged
  float closenessTrue = 0;  // of the condition
  float closenessFalse = 0;
  float value = 0;
  bool determined = false;  // a branch produced the value
};

// Runs a value frame: the condition in mode 888, then the THEN or the ELSE expression.
ValueFrameRun runValueFrame(InferenceContext& s, std::int32_t firstSlot, int itemCount,
                            std::int32_t pcodeOffset);

// The branch step alone: from the condition's closeness in run and the then marker (21) at
// thenOffset, evaluates the THEN or ELSE part into run.value/run.determined. A then part that
// is just "K" gives 5.0 above 0.999 to true and 1.0 above 0.999 to false. False (run.ok false)
// when the bytes are damaged.
bool chooseValueBranch(InferenceContext& s, std::int32_t firstSlot, int itemCount, std::int32_t thenOffset,
                       ValueFrameRun& run);

}  // namespace zorad

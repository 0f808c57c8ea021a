// The logic language of boolean and value frames: the notation of the program's logic printer
// ("fever and (cough or not wheeze)", "2 of (a, b, c > 12)", "(cond) then a - b else 1") with
// item names for the printer's letters, compiled into the postfix pcode the interpreter runs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/kbc/source_model.h"

namespace zorad::kbc {

// How the logic uses one item: the comparisons it is tested with (operator, value) in the order
// they appear, and whether it takes part in a THEN or ELSE expression.
struct ItemUse {
  std::vector<std::pair<std::uint8_t, float>> tests;
  bool inExpression = false;
};

struct CompiledLogic {
  std::vector<std::uint8_t> bytes;  // the frame's stream, ending with 88
  std::map<int, ItemUse> uses;      // by item number
};

// Compiles a frame's logic. items maps the names the logic may use to item numbers. Errors go
// to diags with the line of the offending token; false when there was any.
bool compileLogic(const std::vector<LogicToken>& tokens, FrameKind kind,
                  const std::map<std::string, int>& items, CompiledLogic& out, Diagnostics& diags,
                  const SourceLoc& statementLoc);

// The kind a logic frame's item gets from the use the logic makes of it: 3 (a condition item,
// with cond set from its first one or two comparisons) when it is compared with a number, 2 (a
// negated item) when it is only tested for no, else 1. An explicit condition makes it 3.
std::uint8_t deriveItemKind(const ItemUse* use, std::optional<Condition>& cond);

// True when two comparisons form a range: a lower bound (>= or >) and an upper one (<= or <).
bool isRange(std::uint8_t op1, std::uint8_t op2);

// The shortest pcode form of a constant: K for 5 and G for 1 where asked, 1 97 b for whole
// numbers to 255, 1 96 hi lo to 32767, else 1 98 and a big-endian float.
void emitConstant(std::vector<std::uint8_t>& out, float v, bool yesNoLetters);

}  // namespace zorad::kbc

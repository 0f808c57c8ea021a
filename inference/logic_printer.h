// The frame-logic printer: turns the compiled logic of a boolean or value frame into the
// readable rule the browser shows, e.g. "A and (B or not C)", the letters standing for the
// frame's items by item number ("A" for item 1). Also lists the frame groups for the browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorad {

struct InferenceContext;
struct KnowledgeBase;

// The text of the logic starting at pcodeOffset for a frame of the given kind. ok (when given)
// is false when the logic was damaged; the text is then what could be printed before the fault.
std::string printFrameLogic(const KnowledgeBase& kb, std::int32_t pcodeOffset,
                            std::uint8_t frameKind, bool* ok = nullptr);

// The same for a frame by index (empty for a bayesian frame).
std::string frameLogicText(const KnowledgeBase& kb, std::int16_t frame, bool* ok = nullptr);

// One leaf: item number n (99: a constant), comparison operator op (0: none) and value.
std::string formatOperand(int itemNumber, std::uint8_t op, float value);

// The rule as the browser shows it: "True if:  " or "Value if:  " and the text, a value frame's
// ending "then 5 else 1" read as "true else false" and "then 5" as "true".
std::string ruleDisplayText(const KnowledgeBase& kb, std::int16_t frame);

// The frame groups for the browser: every code after the first "{" that begins "{", has
// codeDepth 0 and a second byte other than 0 and 2, ordered by display text.
std::vector<std::int16_t> listFrameGroups(InferenceContext& s);

}  // namespace zorad

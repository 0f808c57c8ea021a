// The quality check of a knowledge-base source that compiles: what a reviewer of the medical
// content would flag, not what the program would refuse. Findings no frame uses, frames whose
// comment names no source, single findings whose likelihood ratio lies beyond 50 (1000 for a definitive result) or below 0.02,
// a finding whose false positive ratio differs across frames by more than a factor of three
// without a note on the item, diseases without ICD9 codes, and treatment thresholds below 0.1
// (which the program reads as 0.8).
#pragma once

#include <string>
#include <vector>

#include "tools/kbc/source_model.h"

namespace zorad::kbc {

// Every warning, at the line to change, in source order; empty when the source is clean.
std::vector<Diagnostic> lintKnowledgeBase(const KbSource& src);

// A "normal" result line scored beside an abnormal line of the same test (a sibling code) in a
// bayesian frame outside a group of alternatives.
std::vector<Diagnostic> lintExclusiveResults(const KbSource& src);

// The table of published likelihood ratios (kbsource/likelihood_ratios.txt: one row a line,
// "disease | finding | given | LR+ | LR- | setting | source", names as in the source, "-" for a
// ratio not published or for no given finding; "#" starts a comment) against the frames: a row
// that cannot be read, names what the source lacks, or whose ratio the frame misses by more than
// a factor of two is warned of. `given` names the finding the study's patients all had (a
// complaint, a symptom): the frame's ratio is then taken below it, otherwise along the finding's
// chain of scored ancestors (a detail's rates are conditional on its parent).
// The table's file name in a source folder.
constexpr const char* kLikelihoodRatioTable = "likelihood_ratios.txt";
std::vector<Diagnostic> lintLikelihoodRatios(const KbSource& src, const std::string& table, const std::string& file);

}  // namespace zorad::kbc

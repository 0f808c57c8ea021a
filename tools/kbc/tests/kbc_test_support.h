// Small sources for the compiler's tests: the fixed codes every knowledge base needs, and helpers
// that parse and compile a text in one step.
#pragma once

#include <string>

#include "tools/kbc/kb_compiler.h"
#include "tools/kbc/source_parser.h"

namespace zorad::kbc::test {

// Demographics, a few findings and a numeric test, the frame root and one group: lines 1 to 14
// of every test source, so that a test's own lines start at line 15.
inline const char* kBaseSource =
    "code 1 history \"History\"\n"                                   // 1
    "code 1.1 demographics \"demographics\"\n"                       // 2
    "code 1.1.2 age \"age === (18-90)\" numeric\n"                   // 3
    "code 1.1.8 sex \"sex\"\n"                                       // 4
    "code 1.1.8.1 male \"male\"\n"                                   // 5
    "code 1.1.8.2 female \"female\"\n"                               // 6
    "code 1.5 fever \"fever\" complaint\n"                           // 7
    "code 1.6 cough \"cough\"\n"                                     // 8
    "code 1.7 pregnancy \"pregnant\"\n"                              // 9
    "code 7 lab \"Laboratory\"\n"                                    // 10
    "code 7.1 potassium \"serum potassium === (3.5-5.0)\" numeric cost 12\n"  // 11
    "code { frames \"Diseases\"\n"                                   // 12
    "code {.1 general \"General medicine\"\n"                        // 13
    "code {.2 decisions \"Intermediate decisions\"\n";              // 14

struct Compiled {
  bool ok = false;
  Diagnostics diags;
  CompiledKb kb;
};

// Parses kBaseSource + extra as the file "t.kb" and compiles it.
inline Compiled compileText(const std::string& extra, bool withBase = true) {
  Compiled c;
  KbSource src;
  parseSourceText((withBase ? std::string(kBaseSource) : std::string()) + extra, "t.kb", src, c.diags);
  if (c.diags.empty()) c.ok = compileKnowledgeBase(src, c.kb, c.diags);
  return c;
}

}  // namespace zorad::kbc::test

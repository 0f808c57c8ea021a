// Compiled files held as the program holds them after its start-up load: the sixteen tables of a
// KnowledgeBase with their counts, checked by the program's own load validation. The compiler
// checks its output with it; the dump reads a set through it, so a damaged set is refused before
// anything is read out of bounds.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "kb/knowledge_base.h"
#include "tools/kbc/kb_compiler.h"

namespace zorad::kbc {

class ProgramTables {
public:
  explicit ProgramTables(const std::map<std::string, Bytes>& files);
  ~ProgramTables();
  ProgramTables(const ProgramTables&) = delete;
  ProgramTables& operator=(const ProgramTables&) = delete;

  // "" when the program accepts the tables, else its message.
  const std::string& refusal() const { return refusal_; }
  const KnowledgeBase& kb() const;

private:
  struct State;
  std::unique_ptr<State> state_;
  std::string refusal_;
};

}  // namespace zorad::kbc

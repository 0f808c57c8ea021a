// The knowledge-base compiler zorad-kbc: a source text parsed and, when it parses, compiled with
// every check and the program's own load validation of the result. Seeds: the sample source,
// whole and file by file, and the shipped source.
#include <cstdint>
#include <string_view>

#include "tools/kbc/kb_compiler.h"
#include "tools/kbc/source_parser.h"

using namespace zorad::kbc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KbSource source;
  Diagnostics diags;
  parseSourceText(text, "fuzz.kb", source, diags);
  (void)diags.text();
  if (!diags.empty()) return 0;
  CompiledKb kb;
  compileKnowledgeBase(source, kb, diags);
  (void)diags.text();
  return 0;
}

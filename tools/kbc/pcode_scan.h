// Walking a compiled instruction stream without running it: where a frame's logic ends and how
// it uses each item. The compiler derives the item kinds of verbatim pcode from it, and the
// dump finds each frame's bytes with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/kbc/logic_compiler.h"

namespace zorad::kbc {

struct PcodeScan {
  bool ok = false;          // the stream was well formed up to its end byte
  std::size_t length = 0;   // bytes up to and including the end byte (88, or 21 in boolean logic)
  std::map<int, ItemUse> uses;
};

// Scans from p (available bytes may be read). Boolean logic ends at 21 or 88, a value frame's
// at 88.
PcodeScan scanPcode(const std::uint8_t* p, std::size_t available, FrameKind kind);

}  // namespace zorad::kbc

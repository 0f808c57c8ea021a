#include "tools/kbc/pcode_scan.h"

#include <cstring>

#include "inference/frame_logic.h"

namespace zorad::kbc {

int constantAt(const std::uint8_t* p, std::size_t n, float& value) {
  if (n < 1) return 0;
  if (p[0] == pcodeop::yes || p[0] == pcodeop::no) {
    value = p[0] == pcodeop::yes ? 5.0f : 1.0f;
    return 1;
  }
  if (p[0] != pcodeop::operand || n < 2) return 0;
  switch (p[1]) {
    case pcodeop::uint8Const:
      if (n < 3) return 0;
      value = p[2];
      return 3;
    case pcodeop::int16Const:
      if (n < 4) return 0;
      value = static_cast<std::int16_t>((p[2] << 8) | p[3]);
      return 4;
    case pcodeop::floatConst: {
      if (n < 6) return 0;
      std::uint32_t bits = (std::uint32_t(p[2]) << 24) | (std::uint32_t(p[3]) << 16) | (std::uint32_t(p[4]) << 8) | p[5];
      std::memcpy(&value, &bits, 4);
      return 6;
    }
    case pcodeop::doubleConst: {
      if (n < 10) return 0;
      std::uint64_t bits = 0;
      for (int k = 0; k < 8; ++k) bits = (bits << 8) | p[2 + k];
      double d;
      std::memcpy(&d, &bits, 8);
      value = static_cast<float>(d);
      return 10;
    }
    default:
      return 0;
  }
}

PcodeScan scanPcode(const std::uint8_t* p, std::size_t n, FrameKind kind) {
  PcodeScan out;
  bool inExpression = false;
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t op = p[i];
    if (op == pcodeop::operand) {
      if (i + 1 >= n) return out;
      if (p[i + 1] == pcodeop::item) {
        if (i + 2 >= n) return out;
        const int item = p[i + 2];
        float v;
        int len = constantAt(p + i + 3, n - i - 3, v);
        std::size_t after = i + 3 + static_cast<std::size_t>(len);
        if (!inExpression && len > 0 && after < n && p[after] >= pcodeop::equal && p[after] <= pcodeop::above) {
          out.uses[item].tests.push_back({p[after], v});
          i = after + 1;
        } else {
          out.uses[item].inExpression = out.uses[item].inExpression || inExpression;
          if (!inExpression) out.uses[item];
          i += 3;
        }
        continue;
      }
      float v;
      int len = constantAt(p + i, n - i, v);
      if (len == 0) return out;
      i += static_cast<std::size_t>(len);
      continue;
    }
    switch (op) {
      case pcodeop::yes:
      case pcodeop::no:
      case pcodeop::listOrAdd:
      case pcodeop::subtract:
      case pcodeop::multiply:
      case pcodeop::divide:
      case pcodeop::logicAnd:
      case pcodeop::logicOr:
        ++i;
        break;
      case pcodeop::equal:
      case pcodeop::notEqual:
      case pcodeop::atLeast:
      case pcodeop::atMost:
      case pcodeop::below:
      case pcodeop::above:
        ++i;
        break;
      case pcodeop::endExpression:
      case pcodeop::elseMark:
        i += 3;
        break;
      case pcodeop::endPart:
        if (kind != FrameKind::value) {
          out.ok = i + 3 <= n;
          out.length = i + 3 <= n ? i + 3 : n;
          return out;
        }
        inExpression = true;
        i += 3;
        break;
      case pcodeop::endLogic:
        out.ok = true;
        out.length = i + 1;
        return out;
      default:
        return out;
    }
  }
  return out;
}

}  // namespace zorad::kbc

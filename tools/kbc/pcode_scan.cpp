#include "tools/kbc/pcode_scan.h"

#include "inference/frame_logic.h"

namespace zorad::kbc {

PcodeScan scanPcode(const std::uint8_t* p, std::size_t n, FrameKind kind) {
  PcodeScan out;
  bool inExpression = false;
  // The constant at q, its length (0 when the bytes are not one).
  auto constantAt = [&](std::size_t q, float& v) {
    return decodeConstant(p + q, static_cast<std::int32_t>(n - q), v);
  };
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t op = p[i];
    if (op == pcodeop::operand) {
      if (i + 1 >= n) return out;
      if (p[i + 1] == pcodeop::item) {
        if (i + 2 >= n) return out;
        const int item = p[i + 2];
        const std::size_t operandAt = i + static_cast<std::size_t>(instructionLength(op, pcodeop::item));
        float v;
        const int len = constantAt(operandAt, v);
        const std::size_t after = operandAt + static_cast<std::size_t>(len);
        if (!inExpression && len > 0 && after < n && p[after] >= pcodeop::equal && p[after] <= pcodeop::above) {
          out.uses[item].tests.push_back({p[after], v});
          i = after + static_cast<std::size_t>(instructionLength(p[after]));
        } else {
          out.uses[item].inExpression = out.uses[item].inExpression || inExpression;
          if (!inExpression) out.uses[item];
          i = operandAt;
        }
        continue;
      }
      float v;
      const int len = constantAt(i, v);
      if (len == 0) return out;
      i += static_cast<std::size_t>(len);
      continue;
    }
    const int length = instructionLength(op);
    if (length == 0) return out;  // an unknown opcode
    const std::size_t next = i + static_cast<std::size_t>(length);
    if (op == pcodeop::endLogic) {
      out.ok = true;
      out.length = next;
      return out;
    }
    if (op == pcodeop::endPart) {
      if (kind != FrameKind::value) {
        out.ok = next <= n;
        out.length = next <= n ? next : n;
        return out;
      }
      inExpression = true;
    }
    i = next;
  }
  return out;
}

}  // namespace zorad::kbc

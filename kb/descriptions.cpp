#include "kb/descriptions.h"

#include "kb/session.h"

namespace zorad {

// Placeholder until the paged texts are built.
bool loadDescriptions(Session&) { return false; }
void freeDescriptions(Session&) {}
int getDescription(Session&, char* buffer, std::int16_t, int) {
  buffer[0] = 0;
  return 0;
}
int readDescriptionAt(Session&, char* buffer, std::int32_t, int) {
  buffer[0] = 0;
  return 0;
}
std::int32_t descriptionOffset(Session&, std::int16_t) { return -1; }

}  // namespace zorad

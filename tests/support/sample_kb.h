// The small sample knowledge base the tests share: its source in tests/sample_kb (with sample
// cases in its cases/ folder) and the installation directory the build compiles it into. The
// shipped knowledge base of kbsource/ grows and changes; tests that count on particular codes
// and frames use this one.
#pragma once

#include <filesystem>

namespace zorad::test {

inline std::filesystem::path sampleKbHome() { return ZORAD_BINARY_DIR "/sample-home"; }
inline std::filesystem::path sampleKbSource() { return ZORAD_SOURCE_DIR "/tests/sample_kb"; }
// The shipped knowledge base of kbsource/, compiled by the build.
inline std::filesystem::path shippedKbHome() { return ZORAD_BINARY_DIR "/home"; }

}  // namespace zorad::test

// The working blocks taken at start-up and kept until exit: the lists the differential, the
// propagation, the case and the simulation work in.
#pragma once

#include <cstdint>

namespace zorad {

constexpr std::uint32_t kLogPathBytes = 256;
constexpr std::uint32_t kCommentBytes = 2048;
constexpr std::uint32_t kFindingListBytes = 10000;  // 500 entries of 20 bytes
constexpr std::uint32_t kCandidateListBytes = 2600; // 100 entries of 26 bytes
constexpr std::uint32_t kScoreBlockBytes = 58;
constexpr std::uint32_t kQueueBytes = 3600;         // 600 entries of 6 bytes
constexpr int kQueueEntries = 600;

struct WorkBlocks {
  std::uint8_t* installDir = nullptr;  // the installation directory, zero-terminated
  std::uint8_t* logPath = nullptr;
  std::uint8_t* frameList = nullptr;     // 8 bytes per top-level frame
  std::uint8_t* intFrameList = nullptr;  // 8 bytes per intermediate frame
  std::uint8_t* previousProbabilities = nullptr;  // 8 bytes per frame
  std::uint8_t* comment = nullptr;
  std::uint8_t* selectionBuffer = nullptr;
  std::uint8_t* findingList = nullptr;
  std::uint8_t* setAsideFindings = nullptr;
  std::uint8_t* candidateList = nullptr;
  std::uint8_t* scoreBlock = nullptr;
  std::uint8_t* queue = nullptr;
  std::int32_t topLevelFrameCount = 0;
  std::int32_t intermediateFrameCount = 0;
};

}  // namespace zorad

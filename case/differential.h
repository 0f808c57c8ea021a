// The differential diagnosis: ranks the diseases (top-level frames) and the intermediate
// decisions (nested frames) by their current probability into FrameList and IntFrameList, and
// builds the rows of the differential window's three lists (diseases, the diseases with their
// supporting decisions as a tree, and the intermediate decisions) with their texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorad {

struct CaseContext;

// One entry of a ranked list, 8 bytes in its work block:
//   0 s16 frameIndex, 2 float probability, 6 u8 kind, 7 u8 valid.
struct RankEntry {
  static constexpr int kSize = 8;
  std::int16_t frameIndex = 0;
  float probability = 0.0f;
  std::uint8_t kind = 0;
  std::uint8_t valid = 0;

  static RankEntry read(const std::uint8_t* bytes);
  void write(std::uint8_t* bytes) const;
};

constexpr int kDifferentialRows = 40;
constexpr float kHeldBackAbove = 0.95f;  // a disease this likely hides the diseases it explains

// The ranked lists (valid after rankFrames).
int frameListCount(const CaseContext& s);
RankEntry frameListEntry(const CaseContext& s, int i);
int intFrameListCount(const CaseContext& s);
RankEntry intFrameListEntry(const CaseContext& s, int i);

// Rebuilds FrameList and IntFrameList from the frame states.
void rankFrames(CaseContext& s);

// " 42% ", "  7% ", " <1% "; the probability truncated and capped at 99.
std::string formatPercent(float probability);
// The same field as "(37%)".
std::string formatPreviousPercent(float probability);
// The status text of a frame in a tree row.
std::string formatStatus(CaseContext& s, std::int16_t frame);
// The status text in its previous form, from the closeness values before the last data entry.
std::string formatPreviousStatus(CaseContext& s, std::int16_t frame);

// The frame's name: its text, underscores as blanks.
std::string frameName(CaseContext& s, std::int16_t frame);

struct DifferentialRow {
  std::int16_t frameIndex = 0;
  int depth = 0;            // tree rows: 0 for a disease, 1.. for its supporting decisions
  float probability = 0.0f; // the ranking probability (tree rows below the top: 0)
  std::string text;         // the row as it reads
};

struct DifferentialRows {
  std::vector<DifferentialRow> diseases;
  std::vector<DifferentialRow> tree;
  std::vector<DifferentialRow> intermediate;
};

// Ranks the frames and builds the rows of the three lists.
DifferentialRows buildDifferentialRows(CaseContext& s, bool showChanges);

// The differential window's state: it exists at most once.
struct DifferentialState {
  bool windowOpen = false;
  int layout = 0;  // 0 diseases, 1 tree, 2 diseases and intermediate decisions
  bool showChanges = false;
  DifferentialRows rows;
  // Frame indexes of the selected rows of each list, at most 10 per list.
  std::vector<std::int16_t> selected[3];
};

// Rebuilds the ranked lists, and the rows when the window is open (keeping the selection of
// rows whose frames are still listed).
void refreshDifferential(CaseContext& s);
// Opens the window (or keeps it) and fills it.
void showDifferential(CaseContext& s);
void closeDifferential(CaseContext& s);
// The code index of the frame under the first selected row of the first list with a
// selection (diseases, tree, intermediate); 0 when none.
std::int16_t selectedFrame(CaseContext& s);
// The frame indexes of up to 10 selected rows of that list.
std::vector<std::int16_t> selectedFrames(CaseContext& s);

}  // namespace zorad

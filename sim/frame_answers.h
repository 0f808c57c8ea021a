// Frame answer generation: the answers of one frame of a hidden patient. A bayesian frame is
// answered by drawing each finding from its true or false positive ratio until the frame's
// probability reaches its target; a boolean frame by an assignment that makes its logic true or
// false; numeric findings get values from their bins or values that meet or miss a condition.
// Every answer brings the answers it implies (codes below a no, codes above a yes, determined
// relations). Case generation owns the lists and calls this frame by frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorad {

struct KnowledgeBase;

struct SimContext;

// One answer of the hidden patient while it is built.
struct GeneratedAnswer {
  std::int16_t codeIndex = 0;
  float sourceTPR = 0.0f;  // kNotHidden: the answer is not turned into a hidden status
  float sourceFPR = 0.0f;
  float value = 0.0f;  // 5.0 yes, 1.0 no, else the number
};

constexpr float kNotHidden = 999.0f;

// A list of answers with a fixed capacity; each code stands in it at most once.
class AnswerList {
public:
  explicit AnswerList(int capacity) : capacity_(capacity) { items_.reserve(static_cast<std::size_t>(capacity)); }
  int find(std::int16_t codeIndex) const;
  bool contains(std::int16_t codeIndex) const { return find(codeIndex) >= 0; }
  // False when the list is full (nothing added).
  bool add(const GeneratedAnswer& a);
  void remove(std::int16_t codeIndex);
  void removeAt(int i) { items_.erase(items_.begin() + i); }
  void truncate(int n) { items_.resize(static_cast<std::size_t>(n)); }
  void clear() { items_.clear(); }
  int size() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  const GeneratedAnswer& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }
  GeneratedAnswer& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
  const std::vector<GeneratedAnswer>& items() const { return items_; }

private:
  std::vector<GeneratedAnswer> items_;
  int capacity_;
};

// The lists of one generation try.
struct GenerationLists {
  static constexpr int kAnswers = 2000;
  static constexpr int kPending = 2000;
  static constexpr int kVisitedFrames = 400;

  AnswerList generatedAnswers{kAnswers};
  AnswerList pendingAnswers{kPending};
  std::vector<std::int16_t> visitedFrames;  // code indexes of frames generated or excluded

  bool visited(std::int16_t frameCode) const;
  bool visit(std::int16_t frameCode);  // false when the list is full
  void clear();
};

// Kinds of a slot copy, from the compiled item state.
namespace slotcopykind {
constexpr std::uint8_t plain = 1;
constexpr std::uint8_t negated = 2;
constexpr std::uint8_t condition = 3;
constexpr std::uint8_t binned = 4;
}  // namespace slotcopykind

// The working copy of a slot; the generator may change its ratios, never the knowledge base's.
struct SlotCopy {
  std::uint8_t itemNumber = 0;
  std::uint8_t kind = 0;
  std::int16_t detailIndex = 0;
  std::int8_t groupSize = 0;
  std::int16_t codeIndex = 0;
  float tpr = 0.0f;
  float fpr = 0.0f;
};

SlotCopy copySlot(const SimContext& s, std::int32_t slot);
// A copy standing for a bare code (sex answers, exclusions, pending answers).
SlotCopy answerSlot(std::int16_t codeIndex, float tpr, float fpr);

// One generation: its lists, the disease it is for and whether hang-ups are shown.
struct FrameGeneration {
  explicit FrameGeneration(SimContext& session) : s(session) {}
  SimContext& s;
  GenerationLists lists;
  std::int16_t disease = -1;  // frame index of the disease simulated
  bool hangupsShown = false;
  bool overflow = false;  // a list ran full: the try fails
};

namespace hangup {
constexpr const char* frameAnswers = "Problem generating frame answers.";
constexpr const char* nonInterpretable = "Noninterpretable 'if' logic encountered";
constexpr const char* noRange = "Value item - no range (1)";
constexpr const char* noChiefComplaint = "No chief complaint available.";
}  // namespace hangup

// "Simulation hangup: " + reason + "; " + name + "; from: " + the disease's name, while shown.
void showHangup(FrameGeneration& g, const char* reason, const std::string& name);

// The answers of the frame with this code (a nested yes/no value frame is answered as boolean
// logic). 1 on success; 0 after the hang-up message.
int generateFrameAnswers(FrameGeneration& g, std::int16_t frameCode, float target, float extra, bool nested);
bool generateBayesianFrame(FrameGeneration& g, std::int16_t frame, float target, float extra, bool nested);
bool generateLogicFrame(FrameGeneration& g, std::int16_t frame, float target, float extra, bool nested);
// A value frame drawn the number target: its open items are answered so that it computes that
// number, or one in the calling frame's bin or on the same side of its threshold (the nearest
// it can when none does). Its answers carry sourceTPR.
void generateValueFrame(FrameGeneration& g, std::int16_t frame, float target, float sourceTPR);

// A value for a condition slot, made to hold or to fail; ok false when the condition cannot be
// interpreted (an operator outside = <> >= <= < >, or two bounds that make no range).
struct ConditionValue {
  float value = -1.0f;
  bool holds = false;
  bool ok = false;
};
ConditionValue generateConditionValue(FrameGeneration& g, const SlotCopy& slot, bool makeHold);
// The bin of a binned slot that a known value falls into: the last whose lower bound it
// reaches, as the frame evaluation counts it (a score of 2 is in the bin from 2).
int binOfValue(const KnowledgeBase& kb, const SlotCopy& sc, float x);
// Whether a known value meets the slot's condition; ok false as above.
ConditionValue conditionHoldsFor(const SimContext& s, const SlotCopy& slot, float x);

// The highest probability the bayesian generator can draw for the frame: every slot (or group
// of alternatives) answered the way that raises it most. 1 for a frame of another kind, whose
// logic is made to hold.
double highestDrawableProbability(const SimContext& s, std::int16_t frame);

// Appends the answer and every answer it implies to the list (generatedAnswers, or a frame's
// own list with its tentative list as the matching pending list).
void commitAnswer(FrameGeneration& g, const SlotCopy& slot, float value, AnswerList& target,
                  AnswerList* pending = nullptr);

}  // namespace zorad

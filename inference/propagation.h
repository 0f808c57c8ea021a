// Finding entry and propagation: every change of the patient's findings goes through the
// pending-finding queue and propagateFindings, which sets the finding's status, applies the
// answer hierarchy and the determined relations, re-evaluates every frame that uses the code
// and queues re-evaluated frames in turn when their closeness moved, up to the diseases. The
// callers of age and sex are evaluated lazily, only for frames whose posterior has risen.
#pragma once

#include <cstdint>
#include <functional>

#include "kb/case_state.h"
#include "inference/propagation_state.h"

namespace zorad {

struct InferenceContext;
struct KnowledgeBase;

constexpr int kFamilyListEntries = 400;
constexpr int kRelatedListEntries = 100;
constexpr int kMaxDescendants = 200;
constexpr const char* kNearlyOutOfMemory = "Zorad is nearly out of memory. Please quit.";

// --- the queue (600 entries of {s16 code index, float value} in s.work.queue) ---
struct QueueEntry {
  std::int16_t codeIndex = 0;
  float value = 0.0f;
};
// Appends an entry; false (nothing appended) when the queue is full or missing.
bool queueFinding(InferenceContext& s, std::int16_t codeIndex, float value);
QueueEntry queueEntry(const InferenceContext& s, int i);
int queueCount(const InferenceContext& s);
// Drops every queued entry.
void clearQueue(InferenceContext& s);

// A plain 0 in the queue retracts a finding, so a measured 0 of a numeric finding travels as
// -0.0: equal to 0 in every comparison, told apart by its sign. queuedMeasurement gives the
// queue value of a measured value; retractsFinding tells a retraction (a plain 0, or -2.0)
// from a measurement.
float queuedMeasurement(float value);
bool retractsFinding(float queued);

// Processes the queue; false when cancelled by Escape. The queue is empty afterwards.
bool propagateFindings(InferenceContext& s);
// The same with the wait cursor.
bool propagateWithCursor(InferenceContext& s);

// Enters the whole finding list again, in batches of five; false when cancelled.
bool replayFindingList(InferenceContext& s);

// Records one answer as the entry dialogs do: a finding-list entry (with the value as text for
// numeric findings) and a queue entry. A frame answered yes or no is asserted as the user's
// setting, as the replay does. False when the list or the queue is full.
bool recordFinding(InferenceContext& s, std::int16_t codeIndex, float value, AnswerClass cls);
// The user's assertion of a frame: 5.0 yes, 1.0 no, anything else unknown.
void assertFrameAnswer(InferenceContext& s, std::int16_t codeIndex, float value);

// Appends {code index of the frame named by the reference's first three bytes, 0.5}.
void queueFrameCallers(InferenceContext& s, const std::uint8_t* itemRef);
// The frame's code has status 5 or waits in the queue from the current position on.
bool isPending(const InferenceContext& s, const std::uint8_t* itemRef);

// Work lists of code indexes with a fixed capacity.
struct CodeList {
  std::int16_t* codes = nullptr;
  int count = 0;
  int capacity = 0;
  bool contains(std::int16_t c) const;
  bool add(std::int16_t c);  // false when full
};

// The code and its ancestors down to three significant bytes, each once.
void addWithAncestors(const InferenceContext& s, std::int16_t codeIndex, CodeList& list);
// The code and its descendants; for a question (depth 0) only the codes below it.
void collectFamily(const InferenceContext& s, std::int16_t codeIndex, CodeList& list);
// Applies the determined relations of a relation key for the value, appending every code it
// determined to the list.
void applyDeterminedRelations(InferenceContext& s, std::int16_t key, float value, CodeList& related);

// Calls visit(code) for every code related to the key by its relation records (the key itself
// skipped) and for the descendants of each, at most 200 of them: for a sex code, the findings
// excluded for that sex.
void forEachExcluded(const KnowledgeBase& kb, std::int16_t key, const std::function<void(std::int16_t)>& visit);

// The sex exclusions: findings listed under the sex's code (and their descendants) leave the
// finding list, are retracted and become not applicable; those listed under the other sex are
// set back to not set. sex is 'M' or 'F'.
void applySexRelations(InferenceContext& s, std::int16_t sex);
// The form used when a case is opened: only sets status 5 on the excluded findings.
void markSexExclusions(InferenceContext& s, std::int16_t sex);

// Fills the two demographic caller lists from the caller lists of the fixed codes, all pending.
void buildDemographicLists(InferenceContext& s);

enum class DemographicLists { age = 1, sex = 2, both = 3 };
// Re-evaluates, in revision mode, every already evaluated caller of the chosen lists.
void reevaluateDemographicCallers(InferenceContext& s, DemographicLists which);

}  // namespace zorad

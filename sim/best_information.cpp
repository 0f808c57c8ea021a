/*
 * Chooses the findings most worth asking about and runs the dialogs that record their answers. A
 * pass scores candidate frames through weighOne, keeps a running winner and copies out its
 * findings; these are widened by related slots, filtered through the selection buffer and shown by
 * runDialog. Hypothesis-based entry instead lists the open items of one frame, but goes through
 * the same runDialog, which in turn calls that path for follow-up frames. All of it shares the
 * selection buffer, refilled for each dialog, and s.bestInfo.stopRequested, which an exit from a
 * dialog raises and which ends the loop of passes.
 */
#include "sim/best_information.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "case/differential.h"
#include "inference/propagation.h"
#include "kb/descriptions.h"
#include "lexicon/keyword_search.h"
#include "lexicon/selection.h"
#include "sim/sim_context.h"

namespace zorad {
namespace {

// First byte of a code. widenFindings compares codes of this class over more bytes, and
// frameDataSelection sorts them with the examination class ahead of the rest.
constexpr std::uint8_t kHistoryClass = 1;
constexpr std::uint8_t kExamClass = 6;
// Closeness or probability from which a frame counts as settled. The boundary differs by caller:
// walkValueFrame tests with >=, while weighDifferential and frameDataSelection use >, so a frame
// at exactly this value is still offered by the latter.
constexpr float kSureAbove = 0.99f;
constexpr int kDescriptionInMessage = 200;

bool contains(const std::vector<std::int16_t>& list, std::int16_t x) {
  return std::find(list.begin(), list.end(), x) != list.end();
}

// Strips spaces only; tabs and line breaks stay. A text of nothing but spaces returns early,
// because substr with npos as its start would throw.
std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::int16_t frameCodeIndex(const KnowledgeBase& kb, std::int16_t frame) {
  return kb.frameCodeIndex(frame);
}

std::string frameDescription(SimContext& s, std::int16_t frame, int maxLength = 255) {
  return trimmed(getDescription(s, frameCodeIndex(s.kb, frame), maxLength));
}

// A later hypothesis replaces the winner only with strictly greater weighted worth, or when the
// winner so far found nothing and it did.
void considerWinner(BestInfoPass& pass) {
  // The entry to judge has just been pushed, so it is the last one. The first entry wins unopposed
  // even without results, hence a winner of -1 means that no hypothesis was searched at all.
  const int latest = static_cast<int>(pass.hypotheses.size()) - 1;
  if (pass.winner < 0) {
    pass.winner = latest;
    return;
  }
  const HypothesisRanking& best = pass.hypotheses[static_cast<std::size_t>(pass.winner)];
  const HypothesisRanking& now = pass.hypotheses[static_cast<std::size_t>(latest)];
  // With worths 0.4 and then 0.4 the first stays, so the order of the search breaks ties. The
  // second clause matters when the later hypothesis has findings whose weighted worth is 0: that
  // equals the worth of an empty result, and the first clause alone would keep the empty one.
  if ((!now.results.empty() && now.worth() > best.worth()) || (best.results.empty() && !now.results.empty()))
    pass.winner = latest;
}

void weighOne(SimContext& s, BestInfoPass& pass, std::int16_t frame, float weight, InfoCategory category) {
  HypothesisRanking h;
  h.frame = frame;
  h.goal = goalFor(s, frame);
  h.weight = weight;
  rankHypothesis(s, frame, category, h.goal, h.results, h.path);
  // Scaling makes scores comparable between hypotheses: 0.5 at weight 0.2 gives 0.10 and loses to
  // 0.3 at weight 0.6, which gives 0.18. gainScore is left unscaled, so collectWinner can still
  // admit a finding of a hypothesis whose weight is 0.
  for (int i = 0; i < h.results.count; ++i) h.results.items[static_cast<std::size_t>(i)].itemScore *= weight;
  pass.hypotheses.push_back(h);
  considerWinner(pass);
}

// The winner's findings and the place of its best finding's frame in the path.
void collectWinner(SimContext& s, BestInfoPass& pass) {
  pass.findings.clear();
  pass.depthIndex = 0;
  const HypothesisRanking* best = pass.best();
  if (!best) return;
  for (int i = 0; i < best->results.count && static_cast<int>(pass.findings.size()) < kOfferedFindings; ++i) {
    const ItemCandidate& c = best->results.items[static_cast<std::size_t>(i)];
    // Results refer to knowledge base slots, while the later steps work on code indexes, so the
    // conversion is made here. A winner may have results and still leave findings empty, when
    // neither score of its candidates is above 0.
    if (c.itemScore > 0.0f || c.gainScore > 0.0f) pass.findings.push_back(s.kb.itemCodeIndex(c.slot));
  }
  if (best->results.empty()) return;
  // The first match gives the depth. If the frame is not in the path, depthIndex keeps the 0 set
  // above.
  for (int d = 0; d < kFramePathLength; ++d)
    if (best->path.frames[static_cast<std::size_t>(d)] == best->results.first().frame) {
      pass.depthIndex = d;
      break;
    }
}

// The codes compared over the first n bytes (at most the whole code).
bool agree(const KnowledgeBase& kb, std::int16_t a, std::int16_t b, int n) {
  // The clamp keeps the read inside one code. A length of 0 or less compares nothing and therefore
  // counts as agreement.
  return std::memcmp(kb.codeBytes(a), kb.codeBytes(b), static_cast<std::size_t>(std::clamp(n, 0, kCodeSize))) == 0;
}

// result is 1 when the user processed the answers and 0 when they left; in the latter case
// recorded stays empty.
struct DialogOutcome {
  int result = 0;
  std::vector<std::int16_t> recorded;
};

// The answers as answered lines of the answer list.
SelectionLines answeredLines(const SimContext& s, const std::vector<OfferedAnswer>& answers) {
  SelectionLines lines;
  for (const OfferedAnswer& a : answers) {
    if (a.codeIndex < 0 || a.codeIndex >= s.kb.codeCount) continue;  // not a line of the offer
    SelectionLine line;
    line.codeIndex = a.codeIndex;
    line.indent = 1;
    switch (a.kind) {
      case OfferedAnswerKind::yes: line.state = linestate::yes; break;
      case OfferedAnswerKind::no: line.state = linestate::no; break;
      case OfferedAnswerKind::unknown: line.state = linestate::unknown; break;
      case OfferedAnswerKind::value:
        line.state = linestate::value;
        line.value = a.value;
        break;
    }
    lines.push_back(line);
  }
  return lines;
}

// Shows one dialog and, if it is accepted, records the answers and then documents the follow-up
// frames. It is re-entered through collectFrameData while those follow-ups run.
DialogOutcome runDialog(SimContext& s, const BestInfoHeader& header, const std::vector<std::int16_t>& selection) {
  DialogOutcome out;
  SelectionState& sel = s.selection;
  // Only the outermost dialog owns the follow-up list. A nested call finds followUpActive already
  // set, so it neither clears the list nor walks it, and frames chosen there are handled by the
  // outer loop.
  const bool ownsFollowUps = !sel.followUpActive;
  if (ownsFollowUps) {
    sel.followUpFrames.clear();
    sel.followUpActive = true;
  }
  fillSelectionBuffer(s, selection);
  FindingOffer offer;
  offer.caption = header.hypothesisBased ? kHypothesisEntryCaption : kBestInfoCaption;
  offer.header = hypothesisHeader(s, header);
  offer.lines = offerLinesFor(s, selection);
  std::vector<OfferedAnswer> answers;
  if (s.ui.answerFindings(offer, answers)) {
    out.result = 1;
    SelectionLines lines = answeredLines(s, answers);
    processSelection(s, lines);
    // Copied out before the follow-ups run: a nested dialog refills this same buffer, and the
    // caller would otherwise get the codes of the wrong dialog.
    const FindingList& buffer = selectionBuffer(s);
    for (int i = 0; i < buffer.count; ++i) out.recorded.push_back(buffer.codeIndexAt(i));
    if (ownsFollowUps) {
      // Frames chosen while the follow-ups run are documented too.
      for (std::size_t i = 0; i < sel.followUpFrames.size(); ++i) {
        // The list can grow inside collectFrameData, which is why the loop goes by index and reads
        // the size afresh on each turn; iterators could be left dangling.
        const std::int16_t frame = s.kb.frameOfCode(sel.followUpFrames[i]);
        if (frame < 0) continue;
        FramePath path;
        path.frames[0] = frame;
        collectFrameData(s, frame, path, {});
        // collectFrameData lowers this flag on entry, so a raised flag here means that the
        // follow-up just run was left. The remaining follow-ups are then dropped.
        if (s.bestInfo.stopRequested) break;
      }
    }
  } else {
    // Besides the result of 0, leaving raises the flag that ends runMostUsefulInformation and
    // makes findMostUsefulInformation forget the pursuit.
    s.bestInfo.stopRequested = true;
  }
  if (ownsFollowUps) {
    sel.followUpActive = false;
    sel.followUpFrames.clear();
  }
  return out;
}

// Counts the entries before the first negative one: 12, 40, -1 gives 2. Entries behind a gap are
// not counted.
int pathLength(const FramePath& path) {
  int n = 0;
  while (n < kFramePathLength && path.frames[static_cast<std::size_t>(n)] >= 0) ++n;
  return n;
}

// Walks a value frame for its dialogs: nested frames first, each frame's open findings in a
// dialog of its own (a frame at exactly 0.99 counts as settled here). offer opens or notes one
// dialog and returns 0 to stop the walk; the walk returns 0 when it was stopped.
int walkValueFrame(SimContext& s, std::int16_t valueFrame, int depthIndex, const FramePath& path, int level,
                   const std::function<int(const DialogOffer&)>& offer) {
  const KnowledgeBase& kb = s.kb;
  // Bounds the recursion when value frames refer to one another. Reaching the limit returns 1, so
  // the walk goes on with the remaining items instead of stopping.
  if (level >= kReferenceLevels) return 1;
  std::vector<std::int16_t> collected;
  const std::int32_t first = kb.frameFirstSlot(valueFrame);
  for (int k = 0; k < kb.frameItemCount(valueFrame); ++k) {
    const std::int16_t code = kb.itemCodeIndex(first + k);
    if (kb.isFrameCode(code)) {
      const std::int16_t nested = kb.findFrame(kb.codeBytes(code));
      if (nested < 0 || kb.closenessToTrue(nested) >= kSureAbove || kb.closenessToFalse(nested) >= kSureAbove)
        continue;
      FramePath deeper = path;
      // A frame nested deeper than the path can hold is still walked, but its path entry is left
      // out.
      if (depthIndex + 1 < kFramePathLength) deeper.frames[static_cast<std::size_t>(depthIndex + 1)] = nested;
      // A 0 from any level unwinds the whole walk at once, so the enclosing frames do not open
      // their own dialogs after the user has left.
      if (walkValueFrame(s, nested, depthIndex + 1, deeper, level + 1, offer) == 0) return 0;
    } else if (kb.codeStatus(code) == status::notSet && static_cast<int>(collected.size()) < kValueFrameFindings) {
      // Plain findings are gathered while nested frames are walked and offered after the loop.
      // That puts the dialogs of nested frames ahead of the one for this frame. Those beyond
      // kValueFrameFindings are not collected.
      collected.push_back(code);
    }
  }
  if (collected.empty()) return 1;
  DialogOffer dialog;
  dialog.header = {valueFrame, depthIndex, path, false};
  dialog.proposed = collected;
  return offer(dialog);
}

}  // namespace

std::vector<OfferLine> offerLinesFor(SimContext& s, const std::vector<std::int16_t>& selection) {
  std::vector<OfferLine> lines;
  for (std::int16_t code : selection) {
    OfferLine line;
    line.codeIndex = code;
    line.text = selectionLineText(s, code, false);
    line.frame = s.kb.isFrameCode(code);
    // Frames are ruled out before the value kind is looked at, and they carry a charge of 0
    // because opening a frame orders nothing by itself.
    line.numeric = !line.frame && s.kb.valueKind(code) == 1;
    line.charge = line.frame ? 0 : static_cast<int>(dollarCharge(s, code));
    lines.push_back(line);
  }
  return lines;
}

SearchGoal goalFor(const SimContext& s, std::int16_t frame) {
  // The comparison is strict: 0.29 is searched for confirmation only, while exactly
  // kConfirmOnlyBelow is searched either way.
  return s.kb.closenessToTrue(frame) < kConfirmOnlyBelow ? SearchGoal::confirm : SearchGoal::either;
}

BestInfoPass weighHypotheses(SimContext& s, const std::vector<std::int16_t>& frames, InfoCategory category) {
  BestInfoPass pass;
  for (std::int16_t frame : frames) {
    // Indexes out of range are passed over. If none is left, the pass has no winner and no
    // findings, which the callers read as nothing to ask.
    if (frame < 0 || frame >= s.kb.frameCount) continue;
    weighOne(s, pass, frame, s.kb.closenessToTrue(frame), category);
  }
  collectWinner(s, pass);
  return pass;
}

BestInfoPass weighDifferential(SimContext& s, InfoCategory category) {
  BestInfoPass pass;
  rankFrames(s);
  // Each entry costs one, and an entry that is nearly certain or related to an earlier one is
  // refunded once. Take probabilities 0.995, 0.8, 0.6, 0.3 and 0.2, where only the third is
  // related to the second: the budget after each is 3, 2, 2, 1 and 0, so five hypotheses are
  // searched.
  int budget = kDifferentialBudget;
  const int n = frameListCount(s);
  for (int i = 0; i < n && budget > 0; ++i) {
    const RankEntry e = frameListEntry(s, i);
    if (e.probability > kSureAbove) {
      ++budget;
    } else {
      for (int j = i - 1; j >= 0; --j)
        if (framesRelated(s, frameListEntry(s, j).frameIndex, e.frameIndex)) {
          ++budget;
          // Stops at the first relative, so that an entry related to several earlier ones gets a
          // single refund.
          break;
        }
    }
    weighOne(s, pass, e.frameIndex, e.probability, category);
    --budget;
  }
  collectWinner(s, pass);
  return pass;
}

bool framesRelated(const SimContext& s, std::int16_t a, std::int16_t b) {
  const KnowledgeBase& kb = s.kb;
  auto holds = [&](std::int16_t outer, std::int16_t inner) {
    // The inner frame is looked up by the first three bytes of its own code, the same length as a
    // frame key. Both directions are tried below, since either frame may be the one that contains
    // the other.
    const std::uint8_t* key = kb.codeBytes(frameCodeIndex(kb, inner));
    const std::int32_t first = kb.frameFirstSlot(outer);
    for (int k = 0; k < kb.frameItemCount(outer); ++k)
      if (std::memcmp(kb.codeBytes(kb.itemCodeIndex(first + k)), key, 3) == 0) return true;
    return false;
  };
  return holds(a, b) || holds(b, a);
}

std::vector<std::int16_t> widenFindings(SimContext& s, const std::vector<std::int16_t>& findings, std::int16_t frame) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> out = findings;
  const std::int32_t first = kb.frameFirstSlot(frame);
  // Goes over the original findings, not over out, so relatives added here do not bring in
  // relatives of their own. The originals stay in front in their given order, and nothing is added
  // once out holds kOfferedFindings.
  for (std::int16_t x : findings) {
    // A history finding at depth 2 has to share 3 bytes, one fewer than the depth + 2 that covers
    // a whole code in proposeFindings, which admits its siblings. Other classes need to share just
    // their first two bytes.
    const int n = kb.codeBytes(x)[0] == kHistoryClass ? kb.codeDepth(x) + 1 : 2;
    for (int k = 0; k < kb.frameItemCount(frame) && static_cast<int>(out.size()) < kOfferedFindings; ++k) {
      const std::int16_t y = kb.itemCodeIndex(first + k);
      if (kb.isFrameCode(y) || contains(out, y) || !isUnanswered(kb.codeStatus(y))) continue;
      if (agree(kb, x, y, n)) out.push_back(y);
    }
  }
  return out;
}

std::vector<std::int16_t> selectionFor(SimContext& s, const std::vector<std::int16_t>& findings) {
  std::vector<std::int16_t> admitted;
  for (std::int16_t code : findings) {
    std::int16_t hit = code;
    // acceptHit is given the list admitted so far, so the order of the findings can influence what
    // is kept. What is stored is hit, the variable passed to it, and not the loop's code.
    if (acceptHit(s, admitted, hit, KeywordFilter::consultation)) admitted.push_back(hit);
  }
  // The buffer is shared with the dialogs, so old entries are cleared first and the sorted result
  // is copied out. When several offers are computed in a row, the buffer ends up holding the last
  // one.
  FindingList& buffer = selectionBuffer(s);
  buffer.clear();
  for (std::int16_t code : admitted) addCandidates(s, code);
  sortSelectionBuffer(s);
  std::vector<std::int16_t> selection;
  for (int i = 0; i < buffer.count; ++i) selection.push_back(buffer.codeIndexAt(i));
  return selection;
}

std::string hypothesisHeader(SimContext& s, const BestInfoHeader& header) {
  std::string text = "Hypothesis under consideration: ";
  if (header.frame < 0) return text;
  const KnowledgeBase& kb = s.kb;
  if (kb.frameKind(header.frame) == framekind::bayesian) {
    // Never shows 100%: 0.996 appears as 99. Fractions are cut, so 0.075 appears as 7 with a
    // leading space to keep two columns, and 0.004 appears as <1.
    const int percent = std::min(static_cast<int>(kb.closenessToTrue(header.frame) * 100.0f), 99);
    std::string field = percent < 1 ? "<1" : percent < 10 ? " " + std::to_string(percent) : std::to_string(percent);
    text += "(" + field + "%) ";
  }
  text += frameDescription(s, header.frame);
  // Starts one place above the frame itself and goes back to the root. With depthIndex 2 the text
  // names the frame, then path entry 1, then entry 0; negative entries are left out.
  for (int d = std::min(header.depthIndex, kFramePathLength) - 1; d >= 0; --d) {
    const std::int16_t f = header.path.frames[static_cast<std::size_t>(d)];
    if (f >= 0) text += "  -> from: " + frameDescription(s, f);
  }
  return text;
}

std::vector<DialogOffer> offeredFindings(SimContext& s, const BestInfoPass& pass) {
  std::vector<DialogOffer> out;
  const HypothesisRanking* best = pass.best();
  if (!best || pass.findings.empty()) return out;
  // Findings are copied from the winner's results, so a non-empty list guarantees that first()
  // exists.
  const std::int16_t frame = best->results.first().frame;
  if (s.kb.frameKind(frame) == framekind::value) {
    walkValueFrame(s, frame, pass.depthIndex, best->path, 0, [&](const DialogOffer& d) {
      DialogOffer widened = d;
      widened.proposed = widenFindings(s, d.proposed, d.header.frame);
      widened.selection = selectionFor(s, widened.proposed);
      out.push_back(widened);
      // Always goes on, since no one can leave a preview. No answers are recorded between the
      // offers either, so a later offer may list findings that an earlier live dialog would have
      // settled.
      return 1;
    });
    return out;
  }
  DialogOffer offer;
  offer.header = {frame, pass.depthIndex, best->path, false};
  offer.proposed = widenFindings(s, pass.findings, frame);
  offer.selection = selectionFor(s, offer.proposed);
  out.push_back(offer);
  return out;
}

// --- the commands ---

void runMostUsefulInformation(SimContext& s, InfoCategory category, const std::function<void()>& refreshWindows) {
  // Lowers a flag left raised by an earlier command; otherwise the loop would not run at all.
  s.bestInfo.stopRequested = false;
  while (!s.bestInfo.stopRequested) {
    findMostUsefulInformation(s, category);
    refreshDifferential(s);
    if (refreshWindows) refreshWindows();
  }
}

void findMostUsefulInformation(SimContext& s, InfoCategory category) {
  BestInfoState& st = s.bestInfo;
  KnowledgeBase& kb = s.kb;
  BestInfoPass pass;
  bool quiet = false;  // the no-more-questions message is not shown
  {
    // The enclosing block ends the wait cursor's life before the finding dialogs open.
    WaitCursor wait(s.messenger);
    const std::vector<std::int16_t> highlighted = selectedFrames(s);
    if (!highlighted.empty()) {
      st.pursuitState = pursuit::highlighted;
      pass = weighHypotheses(s, highlighted, category);
      // Kept as a key rather than an index, and looked up again with findFrame when the hypothesis
      // is no longer highlighted. All highlighted frames are weighed, but only the first is
      // remembered.
      std::memcpy(st.pursuedHypothesis, kb.frameKey(highlighted.front()), 3);
    } else if (st.pursuitState != pursuit::none) {
      // Asked once per pursuit: yes moves the state to dropped, which the next test picks up in
      // this same pass, and later passes go straight there. No leaves the pass empty and sets
      // quiet, so the loop ends without a message.
      if (st.pursuitState == pursuit::highlighted) {
        const Answer a = s.ui.question(MessageOwner::mainWindow, kDroppedCaption, kDroppedQuestion,
                                       MessageIcon::exclamation, QuestionButtons::yesNo);
        if (a == Answer::yes) {
          st.pursuitState = pursuit::dropped;
        } else {
          st.pursuitState = pursuit::none;
          st.stopRequested = true;
          quiet = true;
        }
      }
      if (st.pursuitState == pursuit::dropped) {
        const std::int16_t frame = kb.findFrame(st.pursuedHypothesis);
        // If the key matches no frame, the pass stays empty and falls through to the message that
        // no questions are left.
        if (frame >= 0) pass = weighHypotheses(s, {frame}, category);
      }
    } else {
      pass = weighDifferential(s, category);
    }
  }

  if (!pass.findings.empty()) {
    const HypothesisRanking& best = *pass.best();
    const std::int16_t frame = best.results.first().frame;
    if (kb.frameKind(frame) == framekind::value)
      proposeValueFrameFindings(s, frame, pass.depthIndex, best.path);
    else
      proposeFindings(s, pass.findings, frame, pass.depthIndex, best.path);
  } else if (!quiet) {
    std::string text = "No more ";
    if (category == InfoCategory::history) text += "history ";
    if (category == InfoCategory::physicalExam) text += "physical exam ";
    if (category == InfoCategory::test) text += "test ";
    text += "questions.";
    s.messenger.showInfo(text);
    st.stopRequested = true;
  }
  // A pursuit lasts across the passes of one run. Any stop forgets it, so the next command starts
  // from the highlights or the differential.
  if (st.stopRequested) st.pursuitState = pursuit::none;
}

int proposeFindings(SimContext& s, const std::vector<std::int16_t>& findings, std::int16_t frame, int depthIndex,
                    const FramePath& path) {
  const KnowledgeBase& kb = s.kb;
  const std::vector<std::int16_t> proposed = widenFindings(s, findings, frame);
  const std::vector<std::int16_t> selection = selectionFor(s, proposed);
  const DialogOutcome outcome = runDialog(s, {frame, depthIndex, path, false}, selection);
  if (outcome.result == 0) return 0;
  // What was recorded and lies above a proposed finding without being one of them remains.
  for (std::int16_t entry : outcome.recorded) {
    // The first test asks whether the entry is a proposed finding or lies below one, the second
    // whether a proposed finding lies at or below the entry. If 1.4 at depth 0 was recorded and
    // 1.4.2 at depth 1 proposed, the first compares 3 bytes and fails, the second compares 2 and
    // holds, so the result is 0 and a value frame walk stops.
    bool proposedItself = false, above = false;
    for (std::int16_t p : proposed) {
      proposedItself = proposedItself || agree(kb, p, entry, kb.codeDepth(p) + 2);
      above = above || agree(kb, entry, p, kb.codeDepth(entry) + 2);
    }
    if (!proposedItself && above) return 0;
  }
  return 1;
}

int proposeValueFrameFindings(SimContext& s, std::int16_t valueFrame, int depthIndex, const FramePath& path) {
  return walkValueFrame(s, valueFrame, depthIndex, path, 0, [&](const DialogOffer& d) {
    return proposeFindings(s, d.proposed, d.header.frame, d.header.depthIndex, d.header.path);
  });
}

int showBestInfoDialog(SimContext& s, const BestInfoHeader& header, const std::vector<std::int16_t>& selection,
                       std::vector<std::int16_t>* recorded) {
  DialogOutcome outcome = runDialog(s, header, selection);
  // Overwritten after an exit too, when it becomes empty; codes the caller held there do not
  // survive.
  if (recorded) *recorded = std::move(outcome.recorded);
  return outcome.result;
}

std::vector<std::int16_t> frameDataSelection(SimContext& s, std::int16_t frame, const std::vector<std::int16_t>& visited) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> selection;
  const std::int32_t first = kb.frameFirstSlot(frame);
  for (int k = 0; k < kb.frameItemCount(frame); ++k) {
    const std::int16_t code = kb.itemCodeIndex(first + k);
    if (contains(selection, code)) continue;
    if (kb.isFrameCode(code)) {
      const std::int16_t nested = kb.findFrame(kb.codeBytes(code));
      // visited holds code indexes of frames, not frame numbers, so it is compared with code and
      // not with nested.
      if (nested < 0 || contains(visited, code)) continue;
      if (kb.closenessToTrue(nested) > kSureAbove || kb.closenessToFalse(nested) > kSureAbove) continue;
      // A nested frame is worth a line only if the user has not already answered it as unknown and
      // it still leads to an open finding.
      if (kb.codeStatus(code) == status::unknown || !hasOpenFinding(s, nested)) continue;
      selection.push_back(code);
    } else if (kb.codeStatus(code) == status::notSet) {
      selection.push_back(code);
    }
  }
  // History and examination first, then frames, then the tests; by code index within each.
  auto group = [&](std::int16_t code) {
    const std::uint8_t cls = kb.codeBytes(code)[0];
    if (cls == kHistoryClass || cls == kExamClass) return 0;
    return cls == kFrameCodeByte ? 1 : 2;
  };
  std::sort(selection.begin(), selection.end(), [&](std::int16_t a, std::int16_t b) {
    return group(a) != group(b) ? group(a) < group(b) : a < b;
  });
  return selection;
}

int collectFrameData(SimContext& s, std::int16_t frame, const FramePath& path, const std::vector<std::int16_t>& visited) {
  // Findings queued before this call are dropped, so what is propagated after the dialog comes
  // from the dialog alone. Lowering the stop flag next lets the caller tell whether this dialog
  // was left.
  clearQueue(s);
  s.bestInfo.stopRequested = false;
  const std::vector<std::int16_t> selection = frameDataSelection(s, frame, visited);
  if (selection.empty()) return 0;
  // An empty path counts as one entry, which keeps the index below from becoming -1; the header
  // then falls back to frame.
  const int length = std::max(pathLength(path), 1);
  const std::int16_t last = path.frames[static_cast<std::size_t>(length - 1)];
  runDialog(s, {last >= 0 ? last : frame, length - 1, path, true}, selection);
  // Depends on the queue and not on the dialog's result, so queued findings are propagated even
  // when a follow-up or the dialog itself was left.
  if (queueCount(s) > 0) propagateWithCursor(s);
  // A dialog that listed nothing but nested frames still returns 0, the same as an empty
  // selection, and collectDataFor then reports the collection as complete.
  const bool plainOffered =
      std::any_of(selection.begin(), selection.end(), [&](std::int16_t c) { return !s.kb.isFrameCode(c); });
  return plainOffered ? 1 : 0;
}

void collectDataFor(SimContext& s, std::int16_t codeIndex, bool remember) {
  KnowledgeBase& kb = s.kb;
  const std::int16_t frame = kb.frameOfCode(codeIndex);
  if (frame < 0) return;
  if (remember) std::memcpy(s.caseRecord.selectedHypothesis, kb.frameKey(frame), 3);
  FramePath path;
  path.frames[0] = frame;
  if (collectFrameData(s, frame, path, {}) == 0 && !s.bestInfo.stopRequested)
    s.messenger.showInfo(kCollectionComplete + frameDescription(s, frame, kDescriptionInMessage) + ">");
  // The flag has served its purpose in the test above and must not leak into a later command.
  s.bestInfo.stopRequested = false;
  refreshDifferential(s);
}

bool hypothesisBasedDataEntry(SimContext& s) {
  std::int16_t code = selectedFrame(s);
  // The stored key is tried only if its first byte marks it as a frame. Code index 0 counts as no
  // selection, here and in the test below.
  if (code <= 0 && s.caseRecord.selectedHypothesis[0] == kFrameCodeByte) {
    const std::int16_t frame = s.kb.findFrame(s.caseRecord.selectedHypothesis);
    if (frame >= 0) code = frameCodeIndex(s.kb, frame);
  }
  if (code <= 0) return false;
  // Passing false leaves the hypothesis stored in the case as it was, even when a highlighted one
  // is used.
  collectDataFor(s, code, false);
  return true;
}

}  // namespace zorad

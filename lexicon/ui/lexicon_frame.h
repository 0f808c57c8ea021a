// The frame as the lexicon's windows (finding entry, the browser, literature) see it, with what
// they ask of the simulation above: the disease selected in the working hypotheses and the notes
// on what a scored simulation's scores are based on.
#pragma once

#include <cstdint>
#include <string>

#include "case/ui/case_frame.h"
#include "lexicon/lexicon_context.h"

namespace zorad {

// The keyword dialog's two notes while a simulation is scored (empty otherwise).
struct EntryNotes {
  std::string hypothesis;
  std::string requests;
};

class LexiconFrame : public CaseFrame {
public:
  using CaseFrame::CaseFrame;

  LexiconContext& session() override = 0;

  // The frame of the line selected in the working-hypotheses window; 0 without one.
  virtual std::int16_t selectedHypothesisFrame() = 0;
  virtual EntryNotes entryNotes() = 0;
};

}  // namespace zorad

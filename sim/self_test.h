// The knowledge base measured by simulation: for every disease, hidden patients are generated
// and worked up as a careful student would (asking, by best information, for the findings of the
// hypotheses at the top of the program's own differential until the top disease passes its
// treatment threshold or nothing useful is left), and the table says how often the disease
// ended first and in the top five, and what the work-up cost. The patients are shared out over
// worker threads, each with its own session; every patient has its own seed, so the table is
// the same whatever the number of workers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "case/calibration.h"

namespace zorad {

struct SimContext;

// What a self-test patient carries outside its disease's frames: nothing (every such finding
// absent or normal), or findings drawn at their base rates in the clinic, so that a frame which
// ignores a rival's definitive test meets it.
enum class OutsideFindings { unknown, baseRate };

struct SelfTestOptions {
  int perDisease = 20;
  int jobs = 0;  // 0: one per core
  std::uint32_t seed = 1;
  int maxRequests = 30;  // requests per patient at most
  int hypothesesAsked = 3;  // the top entries of the differential whose findings are asked for
  OutsideFindings outside = OutsideFindings::baseRate;
};

struct SelfTestRow {
  std::int16_t frame = -1;
  std::string name;
  int patients = 0;   // generated
  int failed = 0;     // patients that could not be generated
  int first = 0;      // the disease ended first
  int topFive = 0;    // in the first five
  long requests = 0;  // summed over the patients
  double cost = 0;    // dollars, summed
  double meanRequests() const { return patients ? static_cast<double>(requests) / patients : 0.0; }
  double meanCost() const { return patients ? cost / patients : 0.0; }
};

struct SelfTestResult {
  std::vector<SelfTestRow> rows;  // in frame order
  SelfTestRow total;
  // Every ranked disease of every worked-up patient at the end of its work-up, against whether
  // it was the patient's disease (an unranked patient's disease counts as predicted 0).
  Calibration calibration;
};

// One worked-up patient.
struct WorkupOutcome {
  bool generated = false;
  int rank = -1;  // the disease's place in the differential at the end (0: first), -1 not listed
  int requests = 0;
  double cost = 0;
  Calibration calibration;  // the differential at the end against the disease
};

// Generates a patient with the disease from the seed and works it up.
WorkupOutcome workUpPatient(SimContext& s, std::int16_t disease, std::uint32_t seed, const SelfTestOptions& options);

// The program's own work-up of the hidden patient as it stands (its chief complaint entered):
// the requests by best information, in order, until the top disease passes its treatment
// threshold or nothing useful is left. Each request is revealed as a student's would be; its
// cost is the dollar charge it added when it was asked.
struct WorkupRequest {
  std::int16_t code = -1;
  double cost = 0;
};
// The reveal of a request (by default the student's data request, with its results dialog).
using RevealRequest = std::function<void(SimContext&, std::int16_t)>;
std::vector<WorkupRequest> workUpByBestInformation(SimContext& s, const SelfTestOptions& options,
                                                   const RevealRequest& reveal = {});

// Runs the self-test; makeSession gives each worker a session with the knowledge base loaded
// (nullptr when it cannot).
SelfTestResult runSelfTest(const std::function<std::shared_ptr<SimContext>()>& makeSession,
                           const SelfTestOptions& options);

// The table as text, then the calibration.
std::string formatSelfTest(const SelfTestResult& result);

}  // namespace zorad

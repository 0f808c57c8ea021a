// The self-test by simulation.
#include "sim/self_test.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "case/case_record.h"
#include "case/differential.h"
#include "inference/propagation.h"
#include "sim/best_info_ranking.h"
#include "sim/case_generation.h"
#include "sim/data_requests.h"
#include "sim/sim_context.h"
#include "sim/simulation_flow.h"

namespace zorad {

namespace {

// The patient's own seed: a mix of the run's seed, the disease and the patient's number.
std::uint32_t patientSeed(std::uint32_t seed, std::int16_t frame, int patient) {
  std::uint64_t z = (static_cast<std::uint64_t>(seed) << 32) ^ (static_cast<std::uint64_t>(frame) << 16) ^
                    static_cast<std::uint64_t>(patient);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>(z ^ (z >> 31));
}

bool unanswered(std::uint8_t st) { return st == 0 || (st >= 6 && st <= 29); }

// The most useful open finding for the top hypotheses, or -1.
std::int16_t nextRequest(SimContext& s, const SelfTestOptions& o, const std::set<std::int16_t>& asked) {
  const KnowledgeBase& kb = s.kb;
  const int n = std::min(o.hypothesesAsked, frameListCount(s));
  for (int k = 0; k < n; ++k) {
    RankResult res;
    FramePath path;
    rankHypothesis(s, frameListEntry(s, k).frameIndex, InfoCategory::any, SearchGoal::either, res, path);
    for (int i = 0; i < res.count; ++i) {
      const std::int16_t c = kb.itemCodeIndex(res.items[static_cast<std::size_t>(i)].slot);
      if (kb.isFrameCode(c) || !unanswered(kb.codeStatus(c)) || asked.count(c)) continue;
      return c;
    }
  }
  return -1;
}

}  // namespace

WorkupOutcome workUpPatient(SimContext& s, std::int16_t disease, std::uint32_t seed, const SelfTestOptions& o) {
  WorkupOutcome out;
  SimulationState& sim = s.simulation;
  s.random.reseed(seed);
  s.caseRecord.simulation = true;
  sim.scoringActive = false;
  sim.outsideAtBaseRate = o.outside == OutsideFindings::baseRate;
  const bool generated = generateCase(s, 0.9f, generationmode::chosen, disease) != 0;
  sim.outsideAtBaseRate = false;
  if (!generated) return out;
  out.generated = true;
  CaseRecord& r = s.caseRecord;
  r.age = sim.age;
  r.sex = sim.sex;
  markSexExclusions(s, r.sex);
  setDemographicFindings(s);
  buildDemographicLists(s);
  enterChiefComplaint(s);
  for (const WorkupRequest& r : workUpByBestInformation(s, o)) {
    out.cost += r.cost;
    ++out.requests;
  }
  for (int i = 0; i < frameListCount(s); ++i) {
    const bool right = frameListEntry(s, i).frameIndex == disease;
    if (right && out.rank < 0) out.rank = i;
    out.calibration.add(frameListEntry(s, i).probability, right);
  }
  if (out.rank < 0) out.calibration.add(0.0, true);
  return out;
}

std::vector<WorkupRequest> workUpByBestInformation(SimContext& s, const SelfTestOptions& o,
                                                   const RevealRequest& reveal) {
  std::vector<WorkupRequest> path;
  rankFrames(s);
  std::set<std::int16_t> asked;
  while (static_cast<int>(path.size()) < o.maxRequests && frameListCount(s) > 0) {
    const std::int16_t top = frameListEntry(s, 0).frameIndex;
    if (s.kb.closenessToTrue(top) >= treatmentThresholdOf(s, top)) break;
    const std::int16_t c = nextRequest(s, o, asked);
    if (c < 0) break;
    asked.insert(c);
    path.push_back({c, dollarCharge(s, c)});
    if (reveal) reveal(s, c);
    else handleDataRequests(s, {c});
    rankFrames(s);
  }
  return path;
}

SelfTestResult runSelfTest(const std::function<std::shared_ptr<SimContext>()>& makeSession, const SelfTestOptions& o) {
  SelfTestResult result;
  std::shared_ptr<SimContext> first = makeSession();
  if (!first) return result;
  for (std::int16_t f : simulatableDiseases(*first)) {
    SelfTestRow row;
    row.frame = f;
    row.name = frameName(*first, f);
    result.rows.push_back(row);
  }
  const int perDisease = std::max(o.perDisease, 0);
  const std::size_t items = result.rows.size() * static_cast<std::size_t>(perDisease);
  std::vector<WorkupOutcome> outcomes(items);
  int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  jobs = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), std::max<std::size_t>(items, 1)));
  std::atomic<std::size_t> next{0};
  auto work = [&](SimContext* s) {
    for (std::size_t i = next++; i < items; i = next++) {
      const SelfTestRow& row = result.rows[i / static_cast<std::size_t>(perDisease)];
      const int patient = static_cast<int>(i % static_cast<std::size_t>(perDisease));
      outcomes[i] = workUpPatient(*s, row.frame, patientSeed(o.seed, row.frame, patient), o);
    }
  };
  std::vector<std::shared_ptr<SimContext>> sessions;
  sessions.push_back(std::move(first));
  for (int j = 1; j < jobs; ++j)
    if (auto s = makeSession()) sessions.push_back(std::move(s));
  std::vector<std::thread> threads;
  for (std::size_t j = 1; j < sessions.size(); ++j) threads.emplace_back(work, sessions[j].get());
  work(sessions[0].get());
  for (std::thread& t : threads) t.join();

  SelfTestRow& total = result.total;
  total.name = "Total";
  for (std::size_t i = 0; i < items; ++i) {
    SelfTestRow& row = result.rows[i / static_cast<std::size_t>(perDisease)];
    const WorkupOutcome& w = outcomes[i];
    if (!w.generated) {
      ++row.failed;
      continue;
    }
    ++row.patients;
    result.calibration.merge(w.calibration);
    row.first += w.rank == 0;
    row.topFive += w.rank >= 0 && w.rank < 5;
    row.requests += w.requests;
    row.cost += w.cost;
  }
  for (const SelfTestRow& row : result.rows) {
    total.patients += row.patients;
    total.failed += row.failed;
    total.first += row.first;
    total.topFive += row.topFive;
    total.requests += row.requests;
    total.cost += row.cost;
  }
  return result;
}

std::string formatSelfTest(const SelfTestResult& result) {
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "%-44s %8s %6s %6s %6s %9s %9s\n", "disease", "patients", "failed", "first",
                "top5", "requests", "cost");
  out += line;
  auto percent = [](int n, int of) { return of ? 100.0 * n / of : 0.0; };
  auto row = [&](const SelfTestRow& r) {
    std::snprintf(line, sizeof line, "%-44.44s %8d %6d %5.0f%% %5.0f%% %9.1f %9.0f\n", r.name.c_str(), r.patients,
                  r.failed, percent(r.first, r.patients), percent(r.topFive, r.patients), r.meanRequests(),
                  r.meanCost());
    out += line;
  };
  for (const SelfTestRow& r : result.rows) row(r);
  row(result.total);
  out += "\n" + formatCalibration(result.calibration);
  return out;
}

}  // namespace zorad

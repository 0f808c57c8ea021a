// The end point of a simulated case is the clinical decision: on the shipped knowledge base a
// strong student (the disease named at once, its history, the tests that come first, then the
// test that decides it) is congratulated with the decisive test and not before it, and a weak
// student who names the right disease but stops after a shotgun of routine tests without that
// test is not congratulated. One row per disease, across the specialties; its patient is the
// first one generated whose hidden answers hold the decisive result, so that the decision can
// be reached at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "case/differential.h"
#include "sim/simulation_flow.h"
#include "sim/tests/sim_test_support.h"
#include "sim/working_hypotheses.h"

namespace zorad::test {
namespace {

// A code written as in the source: "12.2.1" for a finding, "{.1.21" for a frame.
std::int16_t codeOf(const Session& s, const std::string& text) {
  std::uint8_t c[6] = {};
  int n = 0;
  std::string rest = text;
  if (!rest.empty() && rest[0] == '{') {
    c[n++] = 123;
    rest = rest.substr(rest.size() > 1 && rest[1] == '.' ? 2 : 1);
  }
  std::istringstream in(rest);
  for (std::string level; std::getline(in, level, '.') && n < 6;) c[n++] = static_cast<std::uint8_t>(std::stoi(level));
  return s.kb.findCode(c, 6);
}

struct Row {
  const char* disease;                // the frame's code
  std::vector<const char*> workup;    // tests a strong student orders before the decisive one
  std::vector<const char*> decisive;  // the decisive test(s), asked as one batch
  const char* result;                 // a decisive result the patient must show ("" for none)
};

// The weak student's shotgun: blood count, chemistry, liver tests, inflammatory markers, urine,
// tracing and chest film, less whatever the row's decisive test is.
const std::vector<const char*> kShotgun = {"8.1", "7.1", "7.2", "7.3", "7.5", "7.18", "10.1", "11.1", "12.1"};

const Row kRows[] = {
    {"{.1.21", {}, {"12.2"}, "12.2.1"},                      // pulmonary embolism: CT angiography
    {"{.1.1", {}, {"11.1", "7.9"}, "11.1.1"},                // STEMI: tracing and troponin
    {"{.1.8", {"12.1", "7.10"}, {"12.3"}, "12.3.1"},         // reduced-EF heart failure: echo after film and BNP
    {"{.1.10", {}, {"11.1"}, "11.1.5"},                      // atrial fibrillation: tracing
    {"{.1.20", {"7.11"}, {"12.8"}, "12.8.1"},                // deep-vein thrombosis: duplex after D-dimer
    {"{.3.1", {}, {"12.1"}, "12.1.1"},                       // pneumonia: chest film
    {"{.3.8", {}, {"12.1"}, "12.1.5"},                       // pneumothorax: chest film
    {"{.3.11", {"12.1"}, {"14.11"}, "14.11.2"},              // tuberculosis: sputum after the film
    {"{.4.1", {"8.1", "7.18"}, {"10.2", "12.5"}, "12.5.1"},  // appendicitis: pregnancy test and CT
    {"{.4.2", {"8.1"}, {"12.4"}, "12.4.2"},                  // cholecystitis: ultrasound
    {"{.9.1", {"7.3"}, {"7.1", "9.1", "7.16", "10.1"}, ""},  // ketoacidosis: acid-base and ketones
    {"{.9.6", {}, {"7.14"}, ""},                             // Graves disease: thyroid tests
    {"{.9.12", {"7.1"}, {"7.15"}, "7.15.3"},                 // Addison disease: cortisol tests
    {"{.6.4", {}, {"13.1"}, ""},                             // bacterial meningitis: lumbar puncture
    {"{.6.15", {}, {"14.2"}, "14.2.1"},                      // strep throat: rapid antigen test
    {"{.6.18", {"8.1"}, {"8.2", "14.13"}, "8.2.5"},          // malaria: film and antigen
    {"{.6.3", {}, {"10.1"}, "10.1.1"},                       // cystitis: urinalysis
    {"{.8.2", {}, {"12.6"}, "12.6.1"},                       // intracerebral hemorrhage: head CT
    {"{.10.4", {"8.1"}, {"7.22"}, "7.22.3"},                 // autoimmune hemolysis: Coombs test
    {"{.8.7", {"7.18"}, {"12.20"}, "12.20.1"},               // giant-cell arteritis: biopsy
    {"{.12.1", {}, {"10.2", "12.4"}, "12.4.9"},              // ectopic pregnancy: hCG and ultrasound
};

// A student playing one patient of one disease through the simulation's own flow.
class Student {
public:
  Student(Session& s, FakeUi& ui, std::int16_t frame) : s_(s), ui_(ui), frame_(frame) {}

  // A new patient with the disease on top of the student's list.
  bool start(std::uint32_t seed) {
    s_.random.reseed(seed);
    ui_.clear();
    if (startSimulation(s_, generationmode::chosen, frame_) != 1) return false;
    return addHypothesis(s_, s_.kb.frameCodeIndex(frame_)) == 1;
  }
  // The disease frame's own history questions, the demographics aside.
  std::vector<std::int16_t> history() const {
    std::vector<std::int16_t> out;
    const std::int32_t first = s_.kb.frameFirstSlot(frame_);
    for (int i = 0; i < s_.kb.frameItemCount(frame_); ++i) {
      const std::int16_t c = s_.kb.itemCodeIndex(first + i);
      const std::uint8_t* b = s_.kb.codeBytes(c);
      if (!s_.kb.isFrameCode(c) && b[0] == 1 && b[1] != 1) out.push_back(c);
    }
    return out;
  }
  std::vector<std::int16_t> codes(const std::vector<const char*>& texts) const {
    std::vector<std::int16_t> out;
    for (const char* t : texts) {
      const std::int16_t c = codeOf(s_, t);
      EXPECT_GE(c, 0) << "no code " << t;
      if (c >= 0) out.push_back(c);
    }
    return out;
  }
  // One batch of requests, for the best hypothesis once scoring has begun.
  void ask(const std::vector<std::int16_t>& codes) {
    if (!codes.empty()) requestData(s_, s_.simulation.scoringActive ? 0 : -1, codes);
  }
  bool congratulated() const { return !s_.simulation.caseUnsolved; }
  float closeness() const { return s_.kb.closenessToTrue(frame_); }

private:
  Session& s_;
  FakeUi& ui_;
  std::int16_t frame_;
};

TEST(ShippedKnowledgeBase, CongratulationsComeWithTheDecisiveTestNotBeforeIt) {
  if (!std::filesystem::exists(shippedKbHome() / "ZRDFILES" / "dcode.zrd")) FAIL() << "the knowledge base is not built";
  CopiedSession run(shippedKbHome());
  ASSERT_TRUE(run.loaded);
  Session& s = run.s;
  for (const Row& row : kRows) {
    const std::int16_t code = codeOf(s, row.disease);
    ASSERT_GE(code, 0) << row.disease;
    const std::int16_t frame = s.kb.frameOfCode(code);
    ASSERT_GE(frame, 0) << row.disease;
    const std::string name = frameName(s, frame);
    Student student(s, run.ui, frame);
    const std::int16_t result = *row.result ? codeOf(s, row.result) : -1;
    std::uint32_t seed = 1;
    for (; seed <= 40; ++seed) {
      ASSERT_TRUE(student.start(seed)) << name;
      if (result < 0 || s.kb.codeStatus(result) == status::hiddenYes) break;
    }
    ASSERT_LE(seed, 40u) << name << ": no patient shows the decisive result";

    student.ask(student.history());
    student.ask(student.codes(row.workup));
    const float before = student.closeness();
    const bool early = student.congratulated();
    student.ask(student.codes(row.decisive));
    const float after = student.closeness();
    const bool reached = student.congratulated();

    ASSERT_TRUE(student.start(seed));
    student.ask(student.history());
    std::vector<const char*> shotgun;
    for (const char* t : kShotgun)
      if (std::none_of(row.decisive.begin(), row.decisive.end(), [&](const char* d) { return std::string(d) == t; }))
        shotgun.push_back(t);
    student.ask(student.codes(shotgun));
    const float weak = student.closeness();

    std::printf("%-52.52s threshold %.2f: before %.3f, after %.3f, shotgun %.3f\n", name.c_str(),
                treatmentThresholdOf(s, frame), before, after, weak);
    EXPECT_FALSE(early) << name << " (seed " << seed << "): congratulated before the decisive test, at " << before;
    EXPECT_TRUE(reached) << name << " (seed " << seed << "): not congratulated after the decisive test, at " << after;
    EXPECT_FALSE(student.congratulated()) << name << " (seed " << seed << "): congratulated on a shotgun, at " << weak;
  }
}

}  // namespace
}  // namespace zorad::test

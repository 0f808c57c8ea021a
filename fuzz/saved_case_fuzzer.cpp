// The saved-case readers and their writers: a .SIM or .CON file opened as the program opens it
// (a simulation as a simulation or as a consultation), and, when it opens, saved again and
// opened again: a file the program wrote must always open. Input: a byte choosing the reader,
// then the file. Seeds: simulations and consultations saved on the sample knowledge base.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/session.h"
#include "app/startup.h"
#include "case/consultation_file.h"
#include "fuzz/fuzz_support.h"
#include "sim/saved_simulation.h"
#include "tests/support/fake_ui.h"

using namespace zorad;

namespace {

enum Reader { consultation, simulation, simulationAsConsultation };

int open(Session& s, Reader reader, const std::filesystem::path& path) {
  switch (reader) {
    case consultation: return readConsultationFile(s, path);
    case simulation: return openSimulationFile(s, path);
    default: return replaySimulationAsConsultation(s, path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SampleSession& l = fuzz::sharedSampleSession();
  Session& s = *l.session;
  fuzz::InputReader input(data, size);
  const auto reader = static_cast<Reader>(input.byte() % 3);
  const auto file = l.home / (reader == consultation ? "case.CON" : "case.SIM");
  fuzz::writeFile(file, input.rest());
  if (open(s, reader, file) != 1) return 0;
  const bool asSimulation = reader == simulation;
  const auto again = l.home / (asSimulation ? "again.SIM" : "again.CON");
  const bool saved = asSimulation ? saveSimulation(s, again) : writeConsultationFile(s, again);
  if (!saved) return 0;
  l.ui.clear();
  if (open(s, asSimulation ? simulation : consultation, again) != 1) {
    std::fprintf(stderr, "fuzz: a file the program wrote does not open again\n");
    for (const std::string& t : l.ui.texts()) std::fprintf(stderr, "  %s\n", t.c_str());
    std::abort();
  }
  return 0;
}

/*
 * Builds a tiny knowledge base in memory as named byte strings, writes such a set to disk, and
 * provides temporary folders and copies of an installation to run on. small() fills the tables so
 * that they refer to each other by index and byte offset, so a change to one table usually means a
 * change to others. A test can alter single bytes of the result before write() puts it under a
 * home directory. The copying passes over single entries that fail, while the temporary folder
 * removes itself when its object goes.
 */
#include "tests/support/kb_files.h"

#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

#include "kb/le_bytes.h"
#include "kb/records.h"

namespace zorad::test {
namespace {

void putS16(Bytes& b, std::int16_t v) { le::appendS16(b, v); }
void putS32(Bytes& b, std::int32_t v) { le::appendS32(b, v); }
void putF32(Bytes& b, float v) { le::appendF32(b, v); }

}  // namespace

KbFiles KbFiles::small() {
  KbFiles kb;
  using namespace smallkb;
  // The row order is the code index used throughout the other tables and must match the smallkb
  // constants. The rows are in ascending byte order.
  const std::array<std::array<std::uint8_t, 6>, codeCount> codes = {{
      {1, 1, 2, 0, 0, 0},
      {1, 1, 8, 0, 0, 0},
      {1, 1, 8, 1, 0, 0},
      {1, 1, 8, 2, 0, 0},
      {2, 1, 0, 0, 0, 0},
      {2, 2, 0, 0, 0, 0},
      {7, 1, 0, 0, 0, 0},
      {0x7B, 1, 1, 0, 0, 0},
      {0x7B, 1, 2, 0, 0, 0},
  }};
  const std::uint8_t depth[codeCount] = {1, 1, 2, 2, 0, 0, 0, 1, 1};
  const std::uint8_t valueKind[codeCount] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  // These references stay valid while further files are added, because a std::map does not move
  // its elements on insertion.
  Bytes& dcode = kb["dcode.zrd"];
  Bytes& dfcost = kb["dfcost.zrd"];
  Bytes& dvalue = kb["dvalue.zrd"];
  for (int i = 0; i < codeCount; ++i) {
    dcode.insert(dcode.end(), codes[i].begin(), codes[i].end());
    dfcost.push_back(valueKind[i]);
    dfcost.push_back(i == fever ? 0xFF : depth[i]);  // 0xFF is normalised to 0 at load
    putS16(dfcost, static_cast<std::int16_t>(i == xray ? 40 : 0));
    dvalue.push_back(0);
    dvalue.push_back(i == infiltrate ? codeflag::nestedFrame : 0);
    putF32(dvalue, 0.0f);
  }

  // Slots: pneumonia {fever, cough, infiltrate}; infiltrate {xray, cough}.
  const std::int16_t slotCode[5] = {fever, cough, infiltrate, xray, cough};
  // The five arrays run in parallel, one element per slot. The first three slots belong to
  // pneumonia and the last two to infiltrate, and the item numbers start again at 1 in each frame.
  const std::uint8_t slotNumber[5] = {1, 2, 3, 1, 2};
  const float tpr[5] = {0.8f, 0.7f, 0.9f, 0.0f, 0.0f};
  const float fpr[5] = {0.2f, 0.3f, 0.05f, 0.0f, 0.0f};
  Bytes& itemnum = kb["itemnum.zrd"];
  Bytes& itemindx = kb["itemindx.zrd"];
  Bytes& itemflag = kb["itemflag.zrd"];
  Bytes& itemsens = kb["itemsens.zrd"];
  Bytes& itemspec = kb["itemspec.zrd"];
  for (int s = 0; s < 5; ++s) {
    itemnum.push_back(slotNumber[s]);
    itemnum.push_back(0);
    putS16(itemnum, 0);
    putS16(itemindx, slotCode[s]);
    itemflag.insert(itemflag.end(), {1, 0, 0, 0});
    putF32(itemsens, tpr[s]);
    putF32(itemspec, fpr[s]);
  }

  // Callers: fever <- pneumonia#1; cough <- pneumonia#2, infiltrate#2; xray <- infiltrate#1;
  // infiltrate <- pneumonia#3.
  Bytes& codetxt = kb["codetxt.zrd"];
  Bytes& dcaller = kb["dcaller.zrd"];
  // Writes one caller record for the next code, so it must be called once per code in table order.
  // The offset is taken before the references are appended: fever gets 0, cough 4 after one
  // four-byte reference, xray 12 and infiltrate 16. A code without callers gets count 0 and offset
  // 0.
  auto callerList = [&](std::initializer_list<std::array<std::uint8_t, 4>> refs) {
    putS16(dcaller, static_cast<std::int16_t>(refs.size()));
    putS32(dcaller, refs.size() ? static_cast<std::int32_t>(codetxt.size()) : 0);
    for (const auto& r : refs) codetxt.insert(codetxt.end(), r.begin(), r.end());
  };
  for (int i = 0; i < codeCount; ++i) {
    switch (i) {
      case fever: callerList({{0x7B, 1, 1, 1}}); break;
      case cough: callerList({{0x7B, 1, 1, 2}, {0x7B, 1, 2, 2}}); break;
      case xray: callerList({{0x7B, 1, 2, 1}}); break;
      case infiltrate: callerList({{0x7B, 1, 1, 3}}); break;
      default: callerList({}); break;
    }
  }

  // A boolean frame's logic: a short stream the loader only needs to address.
  kb["pcode.zrd"] = {0, 0, 0, 0, 0, 0, 0, 0};
  // An entry without bytes still makes write() create the file, with length zero.
  kb["ifinfo.zrd"] = {};
  kb["bininfo.zrd"] = {};

  Bytes& framekey = kb["framekey.zrd"];
  // Appends one 34-byte frame record; the bytes not set here stay zero. The four bytes at offset
  // 12 hold a float prior or, when pcode is true, an integer offset into the frame logic.
  auto frame = [&](std::uint8_t k2, std::uint8_t kind, std::uint8_t items, std::uint16_t first,
                   float threshold, float priorOrPcode, bool pcode, std::uint16_t codeIndex) {
    Bytes r(34, 0);
    r[0] = 0x7B;
    r[1] = 1;
    r[2] = k2;
    r[3] = kind;
    r[5] = items;
    le::putU16(r.data() + 6, first);
    le::putF32(r.data() + 8, threshold);
    if (pcode)
      le::putS32(r.data() + 12, static_cast<std::int32_t>(priorOrPcode));
    else
      le::putF32(r.data() + 12, priorOrPcode);
    le::putU16(r.data() + 16, codeIndex);
    framekey.insert(framekey.end(), r.begin(), r.end());
  };
  frame(1, framekind::bayesian, 3, 0, 0.8f, 0.01f, false, pneumonia);
  // The first slot is 3 because the frame before it takes slots 0 to 2. The logic offset is 0, the
  // start of pcode.zrd.
  frame(2, framekind::boolean, 2, 3, 0.9f, 0.0f, true, infiltrate);

  // Male determines the female code absent; fever determines nothing but keys a relation.
  Bytes& dtrelkey = kb["dtrelkey.zrd"];
  Bytes& dtreltxt = kb["dtreltxt.zrd"];
  putS16(dtrelkey, male);
  dtrelkey.push_back(2);
  dtrelkey.push_back(1);
  putS16(dtrelkey, 0);
  putS16(dtrelkey, fever);
  dtrelkey.push_back(1);
  dtrelkey.push_back(1);
  putS16(dtrelkey, 1);
  putS16(dtreltxt, female);
  putS16(dtreltxt, cough);

  // An empty keyword dictionary: 27 block headers holding N = 1.
  Bytes& kwkey = kb["kwKey.zrd"];
  for (int b = 0; b < 27; ++b) {
    Bytes header(18, 0);
    // The value fills the last two bytes of each 18-byte header, so the file is 27 * 18 = 486
    // bytes long.
    le::putS16(header.data() + 16, 1);
    kwkey.insert(kwkey.end(), header.begin(), header.end());
  }
  kb["kwtxt.zrd"] = {};
  // Word relations without a single relation: complete, so the start-up has nothing to warn of.
  kb.wordRelations = {{"wEntry.rel", Bytes(4, 0)}, {"mwEntry.rel", {}}, {"p3Gen.rel", {}}, {"r3Gen.rel", {}}};

  // Texts, each ended by byte 28.
  const char* texts[codeCount] = {"age (years)", "sex", "male", "female", "fever", "cough",
                                  "chest x-ray", "pneumonia", "pulmonary infiltrate"};
  Bytes& dtxtindx = kb["dtxtindx.zrd"];
  Bytes& dtxt = kb["dtxt.zrd"];
  for (int i = 0; i < codeCount; ++i) {
    // The offset is noted before the text is appended. "age (years)" takes 11 bytes and its end
    // byte, so "sex" starts at 12 and "male" at 16.
    putS32(dtxtindx, static_cast<std::int32_t>(dtxt.size()));
    for (const char* p = texts[i]; *p; ++p) dtxt.push_back(static_cast<std::uint8_t>(*p));
    dtxt.push_back(28);
  }
  return kb;
}

Bytes readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Stream-buffer iterators take the bytes unformatted, so values that look like white space are
  // kept.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void KbFiles::write(const std::filesystem::path& home) const {
  auto dir = home / "ZRDFILES";
  std::filesystem::create_directories(dir);
  for (const auto& [name, bytes] : files) writeBytes(dir / name, bytes);
  // A test that empties wordRelations gets a home without the WORDRELS folder, not one with an
  // empty folder.
  if (wordRelations.empty()) return;
  std::filesystem::create_directories(home / "WORDRELS");
  for (const auto& [name, bytes] : wordRelations) writeBytes(home / "WORDRELS" / name, bytes);
}

TempDir::TempDir() {
  // The counter separates folders within one process, and the process number and random number
  // separate test programs running side by side.
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("zorad-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failed removal without a filesystem exception, which
  // must not leave a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void copyInstallation(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  // The extension is compared in lower case, so .CON and .con are both left out. The cast to
  // unsigned char is needed because std::tolower is undefined for negative values other than EOF.
  auto scratch = [](const fs::path& file) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tmp" || ext == ".sim" || ext == ".con" || ext == ".part";
  };
  std::error_code ec;
  fs::create_directories(to, ec);
  // Two error codes are kept apart: ec belongs to the walk and ends it, while e belongs to one
  // entry and only skips that entry.
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    const fs::path rel = fs::relative(it->path(), from, e);
    if (e) continue;
    if (it->is_directory(e)) {
      // The walk reports a folder before its contents, so the target folder exists by the time its
      // files are copied.
      fs::create_directories(to / rel, e);
      continue;
    }
    if (scratch(it->path())) continue;
    fs::copy_file(it->path(), to / rel, fs::copy_options::overwrite_existing, e);
  }
}

}  // namespace zorad::test

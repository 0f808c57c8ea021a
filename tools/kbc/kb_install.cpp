#include "tools/kbc/kb_install.h"

#include <fstream>

#include "kb/le_bytes.h"
#include "platform/host_paths.h"

namespace zorad::kbc {
namespace {

namespace fs = std::filesystem;

bool writeFile(const fs::path& path, const Bytes& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool makeFolder(const fs::path& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    error = "cannot create the folder " + dir.string();
    return false;
  }
  return true;
}

// The relation files of this build; the hit list linked to an older dictionary goes with them,
// so the program links the new files at its next start whatever the files' times.
bool installWordRelations(const CompiledKb& kb, const fs::path& dir, std::string& error) {
  for (const auto& [name, bytes] : kb.wordRelationFiles)
    if (!writeFile(findEntryIgnoringCase(dir, name), bytes, error)) return false;
  std::error_code ec;
  fs::remove(findEntryIgnoringCase(dir, "fHits.rel"), ec);
  return true;
}

}  // namespace

bool installKnowledgeBase(const CompiledKb& kb, const fs::path& home, std::string& error) {
  if (!makeFolder(home, error)) return false;
  const fs::path zrd = findEntryIgnoringCase(home, "ZRDFILES");
  if (!makeFolder(zrd, error)) return false;
  for (const auto& [name, bytes] : kb.files)
    if (!writeFile(findEntryIgnoringCase(zrd, name), bytes, error)) return false;

  for (const char* dir : {"WORDRELS", "ZORADLIT", "ICD9"})
    if (!makeFolder(findEntryIgnoringCase(home, dir), error)) return false;
  for (const auto& [path, bytes] : kb.references)
    if (!writeFile(resolveDosPath(home, path), bytes, error)) return false;
  if (!installWordRelations(kb, findEntryIgnoringCase(home, "WORDRELS"), error)) return false;

  // The site apriori tables: table 0, empty, in force; a site's own tables are never replaced.
  const fs::path apri = findEntryIgnoringCase(home, "APRITABL");
  if (!makeFolder(apri, error)) return false;
  const fs::path current = findEntryIgnoringCase(apri, "CURRENT.APR");
  const fs::path table0 = findEntryIgnoringCase(apri, "TABLE000.APR");
  if (!fs::exists(table0)) {
    Bytes header(32, 0);
    const std::string name = "Local Apriori Table";
    std::copy(name.begin(), name.end(), header.begin());
    if (!writeFile(table0, header, error)) return false;
  }
  if (!fs::exists(current)) {
    Bytes number(2, 0);
    le::putS16(number.data(), 0);
    if (!writeFile(current, number, error)) return false;
  }
  return true;
}

}  // namespace zorad::kbc

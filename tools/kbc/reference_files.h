// The reference files beside the knowledge base: the ICD9 codes of frames (ICD9\FICD9.EQU,
// ICD9.KEY, ICD9.TEX) and the literature (ZORADLIT\lit.key and the yearly LitNN.Tex), compiled
// from the source's icd9 lines and articles and printed back by the dump.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/kbc/source_model.h"

namespace zorad::kbc {

using Bytes = std::vector<std::uint8_t>;
using FrameKeyBytes = std::array<std::uint8_t, 3>;

// The files by their path below the installation directory ("ICD9\FICD9.EQU").
using ReferenceFiles = std::map<std::string, Bytes>;

// Every path the reference files may have, for readers of an installation.
std::vector<std::string> referenceFilePaths();

// Compiles the icd9 lines and the articles; frameKey gives the key of the frame a name or path
// names (nothing when it names no frame). Errors go to diags.
void compileReferenceFiles(const KbSource& source,
                           const std::function<std::optional<FrameKeyBytes>(const std::string&)>& frameKey,
                           ReferenceFiles& out, Diagnostics& diags);

// The source lines of the files (empty when there are none); frameName gives a frame's name for
// its key.
std::string dumpReferenceFiles(const ReferenceFiles& files,
                               const std::function<std::string(const FrameKeyBytes&)>& frameName);

}  // namespace zorad::kbc

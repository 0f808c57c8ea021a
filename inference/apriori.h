// Site apriori tables (APRITABL\TABLEnnn.APR, CURRENT.APR naming the table in force) and the
// writing of test costs back into dfcost.zrd.
//
// A table overrides the compiled prior of some bayesian frames. Applying it exchanges each
// record's prior with the frame's framePrior, so that afterwards the frame table holds the site
// priors and the records (SiteApriori) hold the compiled ones; re-reading framekey.zrd is what
// returns the frame table to the compiled priors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorad {

struct InferenceContext;

constexpr int kAprioriHeaderBytes = 32;  // the zero-terminated table name
constexpr int kAprioriNameChars = 31;
constexpr int kAprioriRecordBytes = 8;   // key (3 bytes), one unused byte, float prior
constexpr int kAprioriTableLimit = 1000; // TABLE000 to TABLE999
constexpr const char* kCurrentAprioriFile = "CURRENT.APR";
constexpr std::string_view kCompiledTableName = "Zorad's inpatient";

struct AprioriState {
  // The table applied to the frame table; -1 when the compiled priors are in force.
  int residentTable = -1;
  // SiteApriori: a registered block of 8-byte records sorted by key, or null when there are none.
  std::uint8_t* records = nullptr;
  std::int32_t count = 0;

  const std::uint8_t* recordKey(std::int32_t i) const { return records + i * kAprioriRecordBytes; }
  float recordPrior(std::int32_t i) const;
  // The record holding the 3-byte frame key, else -(insertion point + 1).
  std::int32_t findRecord(const std::uint8_t* key) const;
};

// "TABLE" + the number as three digits + ".APR".
std::string aprioriTableFileName(int n);

// Priors are shown and entered per million.
long priorPerMillion(float prior);
float priorFromPerMillion(long perMillion);

// The number in CURRENT.APR, or -1 when the file cannot be opened.
int currentAprioriTable(InferenceContext& s);
// Writes n to CURRENT.APR (created or truncated); false when it could not be written.
bool setCurrentAprioriTable(InferenceContext& s, int n);

// Makes table n the site table and exchanges the priors; false after a message.
bool applyAprioriTable(InferenceContext& s, int n);
// Re-reads framekey.zrd over the frame table (only when its size equals frame count x 34), then
// applies table n. False when the file could not be re-read or the table could not be held.
bool reloadFrameTable(InferenceContext& s, int n);

// The name in table n's header; false when the table's file does not exist.
bool readTableName(InferenceContext& s, int n, std::string& name);
// The names of TABLE000, TABLE001, ... up to the first missing number: the table chooser's list.
std::vector<std::string> aprioriTableNames(InferenceContext& s);
// Creates the first free TABLEnnn.APR with the name (at most 31 characters kept) and, when base
// is 0 or more, the records of table base. Returns the new number, or -1.
int createAprioriTable(InferenceContext& s, std::string_view name, int base);
// Writes {key, current framePrior} for every SiteApriori record whose frame exists into table
// n's file after its header; the file ends after the last record. False on a file error.
bool writeAprioriTable(InferenceContext& s, int n);
// Gives the frame a site prior (per million), first keeping its compiled prior in SiteApriori.
// False after "Out of memory! (SiteApriori)", and for a prior outside 1 to 999,999 per million;
// the prior is then unchanged.
constexpr long kMaxPerMillion = 999999;
bool setSitePrior(InferenceContext& s, const std::uint8_t* key, long perMillion, std::int16_t frame);

// The compiled prior of a frame: its SiteApriori record's value when the table names it, else
// its framePrior.
float compiledPrior(const InferenceContext& s, std::int16_t frame);

// Writes the loaded dfcost table over ZRDFILES\dfcost.zrd (as many bytes as the file holds);
// beeps and returns false when the file cannot be opened.
bool writeTestCosts(InferenceContext& s);

}  // namespace zorad

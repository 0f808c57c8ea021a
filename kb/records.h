// The knowledge-base files: their names and the byte layout of each record. Shared by the
// program's loader and accessors and by the knowledge-base compiler, so both agree on every byte.
#pragma once

#include <cstdint>

namespace zorad {

// A code: up to six byte levels, zero bytes after the last level.
constexpr int kCodeSize = 6;
constexpr std::uint8_t kFrameCodeByte = 0x7B;  // "{"

// Every knowledge-base file must stay below this size (65,535 bytes is the largest accepted).
constexpr std::uint32_t kMaxKbFileSize = 65535;

namespace kbfile {
constexpr const char* dcode = "dcode.zrd";
constexpr const char* dfcost = "dfcost.zrd";
constexpr const char* dvalue = "dvalue.zrd";
constexpr const char* dcaller = "dcaller.zrd";
constexpr const char* itemnum = "itemnum.zrd";
constexpr const char* itemindx = "itemindx.zrd";
constexpr const char* itemflag = "itemflag.zrd";
constexpr const char* itemsens = "itemsens.zrd";
constexpr const char* itemspec = "itemspec.zrd";
constexpr const char* pcode = "pcode.zrd";
constexpr const char* ifinfo = "ifinfo.zrd";
constexpr const char* bininfo = "bininfo.zrd";
constexpr const char* codetxt = "codetxt.zrd";
constexpr const char* framekey = "framekey.zrd";
constexpr const char* dtrelkey = "dtrelkey.zrd";
constexpr const char* dtreltxt = "dtreltxt.zrd";
constexpr const char* dtxtindx = "dtxtindx.zrd";
constexpr const char* dtxt = "dtxt.zrd";
constexpr const char* kwKey = "kwKey.zrd";
constexpr const char* kwtxt = "kwtxt.zrd";
constexpr const char* codupdat = "codupdat.zrd";
}  // namespace kbfile

// The sixteen files of the start-up load, in load order.
constexpr const char* kStartUpFiles[16] = {
    kbfile::dcode,    kbfile::dfcost,   kbfile::dvalue,   kbfile::dcaller,
    kbfile::itemnum,  kbfile::itemindx, kbfile::itemflag, kbfile::itemsens,
    kbfile::itemspec, kbfile::pcode,    kbfile::ifinfo,   kbfile::bininfo,
    kbfile::codetxt,  kbfile::framekey, kbfile::dtrelkey, kbfile::dtreltxt};

// Record sizes and field offsets.
namespace rec {
constexpr int dcode = 6;

constexpr int dfcost = 4;
constexpr int dfcostValueKind = 0;
constexpr int dfcostCodeDepth = 1;
constexpr int dfcostTestCost = 2;

constexpr int dvalue = 6;
constexpr int dvalueStatus = 0;
constexpr int dvalueFlags = 1;
constexpr int dvalueValue = 2;

constexpr int dcaller = 6;
constexpr int dcallerCount = 0;
constexpr int dcallerOffset = 2;

constexpr int callerEntry = 4;  // an item reference in codetxt

constexpr int itemnum = 4;
constexpr int itemnumNumber = 0;
constexpr int itemnumGroupSize = 1;
constexpr int itemnumDetail = 2;

constexpr int itemindx = 2;

constexpr int itemflag = 4;
constexpr int itemflagState = 0;
constexpr int itemflagGroupLink = 1;
constexpr int itemflagOnce = 3;

constexpr int itemsens = 4;
constexpr int itemspec = 4;

constexpr int ifinfo = 10;
constexpr int ifinfoOperator = 0;
constexpr int ifinfoOperator2 = 1;
constexpr int ifinfoValue = 2;
constexpr int ifinfoValue2 = 6;

constexpr int bininfo = 12;
constexpr int bininfoLower = 0;
constexpr int bininfoTPR = 4;
constexpr int bininfoFPR = 8;

constexpr int framekey = 34;
constexpr int framekeyKey = 0;
constexpr int framekeyKind = 3;
constexpr int framekeyUserSetting = 4;
constexpr int framekeyItemCount = 5;
constexpr int framekeyFirstSlot = 6;
constexpr int framekeyThreshold = 8;
constexpr int framekeyPriorOrPcode = 12;
constexpr int framekeyCodeIndex = 16;
constexpr int framekeyCTT = 18;
constexpr int framekeyCTF = 22;
constexpr int framekeyPrevCTT = 26;
constexpr int framekeyPrevCTF = 30;

constexpr int dtrelkey = 6;
constexpr int dtrelkeyKey = 0;
constexpr int dtrelkeyType = 2;
constexpr int dtrelkeyCount = 3;
constexpr int dtrelkeyFirst = 4;

constexpr int dtreltxt = 2;
constexpr int dtxtindx = 4;
}  // namespace rec

// codeFlags bits (dvalue byte 1).
namespace codeflag {
constexpr std::uint8_t nestedFrame = 2;     // the code is an intermediate frame
constexpr std::uint8_t relationKey = 4;     // the code is the key of determined relations
constexpr std::uint8_t chiefComplaint = 8;  // the finding may be offered as a chief complaint
}  // namespace codeflag

// frameKind values.
namespace framekind {
constexpr std::uint8_t bayesian = 1;
constexpr std::uint8_t boolean = 2;
constexpr std::uint8_t value = 3;
}  // namespace framekind

// codeStatus values.
namespace status {
constexpr std::uint8_t notSet = 0;
constexpr std::uint8_t yes = 1;
constexpr std::uint8_t no = 2;
constexpr std::uint8_t unknown = 3;
constexpr std::uint8_t value = 4;
constexpr std::uint8_t notApplicable = 5;
constexpr std::uint8_t hiddenYes = 11;
constexpr std::uint8_t hiddenNo = 12;
constexpr std::uint8_t hiddenUnknown = 13;
constexpr std::uint8_t hiddenValue = 14;
constexpr std::uint8_t hiddenDefaultNo = 22;
constexpr std::uint8_t hiddenDefaultValue = 24;
constexpr std::uint8_t determinedYes = 31;
constexpr std::uint8_t determinedNo = 32;
constexpr std::uint8_t determinedValue = 34;

// The plain answer of a status: determined statuses (above 29) read modulo 10.
constexpr std::uint8_t reduced(std::uint8_t s) { return s > 29 ? static_cast<std::uint8_t>(s % 10) : s; }
}  // namespace status

// codeValue answers of findings.
namespace codevalue {
constexpr float yes = 5.0f;
constexpr float no = 1.0f;
constexpr float unknown = -1.0f;
constexpr float retract = -2.0f;
constexpr float normal = -3.0f;
constexpr float reevaluate = 0.5f;  // in the propagation queue: a frame to evaluate again
}  // namespace codevalue

}  // namespace zorad

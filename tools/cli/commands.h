// The zorad-cli commands; each takes the arguments after its name.
#pragma once

namespace zorad::cli {

int runInfo(int argc, char** argv);
int runConsult(int argc, char** argv);
int runExplainFinding(int argc, char** argv);
int runExplainDisease(int argc, char** argv);

}  // namespace zorad::cli

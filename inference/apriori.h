// Site apriori tables (APRITABL\TABLEnnn.APR, CURRENT.APR naming the table in force) and the
// writing of test costs back into dfcost.zrd.
#pragma once

namespace zorad {

struct Session;

struct AprioriState {
  int residentTable = -1;
};

// The number in CURRENT.APR, or -1 when the file cannot be opened.
int currentAprioriTable(Session& s);
// Makes table n the site table and exchanges the priors; false after a message.
bool applyAprioriTable(Session& s, int n);

}  // namespace zorad

#include "lexicon/ui/entry_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "case/ui/main_frame.h"
#include "inference/propagation.h"
#include "app/session.h"
#include "lexicon/keyword_dictionary.h"
#include "lexicon/keyword_text.h"
#include "lexicon/ui/selection_list.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

namespace {

constexpr int kMaxResults = 500;

int codeLength(const Session& s, std::int16_t c) {
  const std::uint8_t* b = s.kb.codeBytes(c);
  int n = 0;
  while (n < 6 && b[n]) ++n;
  return n;
}

bool agreeOnShorter(const Session& s, std::int16_t a, std::int16_t b) {
  const int n = std::min(codeLength(s, a), codeLength(s, b));
  return std::memcmp(s.kb.codeBytes(a), s.kb.codeBytes(b), static_cast<std::size_t>(n)) == 0;
}

// The words of one entry narrow each other down: the most specific codes every word reaches.
std::vector<std::int16_t> searchEntry(Session& s, std::string entry) {
  std::vector<char> text(entry.begin(), entry.end());
  text.push_back(0);
  KeywordSlot wordSlots[kMaxEntryWords];
  const int words = tokenizeKeywords(text.data(), wordSlots, kMaxEntryWords, true);
  if (words <= 0 || words == kTooManyWords) return {};
  std::vector<std::int16_t> a;
  for (int w = 0; w < words; ++w) {
    std::vector<std::int16_t> hits(kMaxWordHits);
    const int n = lookupKeyword(s, wordSlots[w].text, hits.data(), kMaxWordHits);
    if (n == 0) return {};
    hits.resize(static_cast<std::size_t>(n));
    if (w == 0) {
      a = hits;
      continue;
    }
    std::vector<std::int16_t> next;
    for (std::int16_t x : a)
      for (std::int16_t y : hits)
        if (agreeOnShorter(s, x, y)) {
          const std::int16_t longer = codeLength(s, y) > codeLength(s, x) ? y : x;
          if (next.size() < 200 && std::find(next.begin(), next.end(), longer) == next.end()) next.push_back(longer);
        }
    a = next;
  }
  std::sort(a.begin(), a.end());
  a.erase(std::unique(a.begin(), a.end()), a.end());
  return a;
}

// Of related findings the most general one found is kept; frames must still be open.
bool acceptConsultationHit(Session& s, std::vector<std::int16_t>& results, std::int16_t hit) {
  const int len = codeLength(s, hit);
  if (len <= 1) return false;
  if (s.kb.isFrameCode(hit)) {
    if (len <= 2) return false;
    const std::int16_t f = s.kb.frameOfCode(hit);
    if (f < 0 || s.kb.closenessToTrue(f) > 0.99f || s.kb.closenessToFalse(f) > 0.99f) return false;
    for (std::int16_t r : results)
      if (std::memcmp(s.kb.codeBytes(r), s.kb.codeBytes(hit), 3) == 0) return false;
    return true;
  }
  for (std::int16_t& r : results)
    if (!s.kb.isFrameCode(r) && agreeOnShorter(s, r, hit)) {
      if (codeLength(s, hit) < codeLength(s, r)) r = hit;
      return false;
    }
  return true;
}

// The keyword search of the entry dialog: 100 with results, 99 when every entry was searched
// and none found anything, 0 when a single entry found nothing (failed holds its text).
int searchKeywordEntries(Session& s, const std::string& entryString, std::vector<std::int16_t>& results,
                         std::string& failed) {
  WaitCursor wait(s.messenger);
  results.clear();
  char entries[kMaxEntries][kEntryBytes];
  const int n = splitEntryString(entryString.c_str(), entries);
  for (int i = 0; i < n; ++i) {
    std::string entry = entries[i];
    normalizeKeywordText(entry);
    if (entry.empty()) continue;
    std::vector<std::int16_t> raw = searchEntry(s, entry);
    if (raw.empty()) {
      failed = entry;
      if (n == 1) return 0;
      s.messenger.showInfo("No finding referenced by " + entry + " was found in Zorad's dictionary.");
      continue;
    }
    for (std::int16_t hit : raw) {
      if (!acceptConsultationHit(s, results, hit)) continue;
      if (static_cast<int>(results.size()) >= 301) {
        s.messenger.showInfo("Keyword encountered which is too general.  Please try to be more specific.");
        results.clear();
        failed = "?";
        return 0;
      }
      results.push_back(hit);
    }
  }
  std::sort(results.begin(), results.end());
  results.erase(std::unique(results.begin(), results.end()), results.end());
  if (results.size() > static_cast<std::size_t>(kMaxResults)) results.resize(kMaxResults);
  return results.empty() ? 99 : 100;
}

}  // namespace

KeywordEntryDialog::KeywordEntryDialog(MainFrame& frame) : QDialog(&frame), frame_(frame) {
  Session& s = frame.session();
  setObjectName("SEARCHFIND");
  setWindowTitle("Keyword Entry");
  const DialogUnits du(this);
  const bool sim = s.caseRecord.simulation;
  auto* prompt = du.place(new QLabel(this), 8, 6, 200, 10);
  prompt->setObjectName("ctl-1");
  if (!sim)
    prompt->setText(QString("Enter keywords for ") +
                    (s.selection.chiefComplaintMode ? "chief complaint(s):" : "patient finding(s):"));
  for (int i = 0; i < 5; ++i) {
    fields_[i] = du.place(new QLineEdit(this), 8, 20 + i * 16, 200, 12);
    fields_[i]->setObjectName(QString("ctl%1").arg(102 + i));
    fields_[i]->setMaxLength(255);
  }
  found_ = du.place(new QLabel(this), 8, 102, 120, 10);
  found_->setObjectName("ctl107");
  for (int id : {108, 109}) {
    auto* note = du.place(new QLabel(this), 8, id == 108 ? 114 : 124, 200, 10);
    note->setObjectName(QString("ctl%1").arg(id));
  }
  QPushButton* ok = numberedButton(this, du, 1, "&OK", 216, 20);
  ok->setDefault(true);
  QPushButton* cancel = numberedButton(this, du, 2, "&Cancel", 216, 38);
  QPushButton* hier = numberedButton(this, du, 3, "Hierarchical Entry...", 216, 56, 80);
  connect(ok, &QPushButton::clicked, this, [this] { search(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
  connect(hier, &QPushButton::clicked, this, [this] { done(-1); });
  setFixedSize(du.x(304), du.y(138));
  fields_[0]->setFocus();
}

void KeywordEntryDialog::search() {
  Session& s = frame_.session();
  std::string joined;
  for (QLineEdit* f : fields_) {
    const std::string t = fromQt(f->text().left(255));
    if (t.empty()) continue;
    if (joined.size() + t.size() + 1 >= 256) continue;
    joined += t + ";";
  }
  if (s.selection.chiefComplaintMode) s.caseRecord.chiefComplaintText = joined.substr(0, CaseRecord::kChiefComplaintLength);
  std::vector<std::int16_t> results;
  std::string failed;
  const int r = searchKeywordEntries(s, joined, results, failed);
  if (r == 100) {
    found_->setText(QString("Found: %1").arg(results.size()));
    WaitCursor wait(s.messenger);
    FindingList& buffer = selectionBuffer(s);
    buffer.clear();
    for (std::int16_t c : results) addCandidates(s, c);
    if (buffer.count > 0) {
      sortSelectionBuffer(s);
      done(1);
      return;
    }
    s.messenger.showInfoAtFocus(kAllConcluded);
    fields_[0]->setFocus();
    return;
  }
  if (r == 99) {
    fields_[0]->selectAll();
    fields_[0]->setFocus();
    return;
  }
  // Nothing found: the lexicon's offer of words comes with the dictionary's dialogs.
  if (failed != "?") s.messenger.showInfoAtFocus("Sorry - no matches were found in Zorad's Dictionary for this keyword set.");
  fields_[0]->selectAll();
  fields_[0]->setFocus();
}

SelectDataDialog::SelectDataDialog(MainFrame& frame, SelectMode mode) : QDialog(&frame), frame_(frame) {
  Session& s = frame.session();
  setObjectName("SELECTDATA");
  setWindowTitle(" ");
  const DialogUnits du(this);
  auto* label = du.place(new QLabel("Please select the desired patient finding(s):", this), 8, 4, 260, 10);
  label->setObjectName("ctl102");
  lines_ = openSelectionLines(s, mode);
  list_ = new SelectionListView(s, lines_, this);
  list_->setObjectName("ctl101");
  du.place(list_, 8, 16, 300, 180);
  QPushButton* processButton = numberedButton(this, du, 1, "&Process", 90, 202);
  QPushButton* exitButton = numberedButton(this, du, 2, "E&xit", 170, 202);
  processButton->setDefault(true);
  connect(processButton, &QPushButton::clicked, this, [this] { process(); });
  connect(exitButton, &QPushButton::clicked, this, [this] {
    if (list_->valueEditOpen()) {
      list_->cancelValueEdit();
      return;
    }
    done(0);
  });
  setFixedSize(du.x(316), du.y(222));
  list_->reload();
  if (!s.caseRecord.simulation && !lines_.empty())
    list_->selectionModel()->select(list_->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
  list_->setFocus();
}

void SelectDataDialog::process() {
  if (list_->valueEditOpen()) {
    // A value being typed is taken first; Process does nothing more.
    list_->takeValueEdit();
    return;
  }
  processSelection(frame_.session(), lines_);
  done(1);
}

int runEntryDialog(MainFrame& frame) {
  Session& s = frame.session();
  for (;;) {
    int r;
    if (s.selection.hierarchicalMode) {
      // The hierarchy is walked in its own dialog; until it is here the keywords serve.
      s.selection.hierarchicalMode = false;
      continue;
    }
    KeywordEntryDialog d(frame);
    r = d.exec();
    if (r == -1) {
      s.selection.hierarchicalMode = !s.selection.hierarchicalMode;
      continue;
    }
    s.selection.hierarchicalUsed = false;
    return r == 1 ? 1 : 0;
  }
}

int selectData(MainFrame& frame) {
  Session& s = frame.session();
  s.selection.followUpFrames.clear();
  s.selection.followUpActive = true;
  SelectDataDialog d(frame, SelectMode::select);
  const int r = d.exec() == 1 ? 1 : 0;
  s.selection.followUpActive = false;
  // The frames to document are entered through the best-information dialog once it is here.
  s.selection.followUpFrames.clear();
  return r;
}

bool enterFindings(MainFrame& frame) {
  Session& s = frame.session();
  for (;;) {
    if (runEntryDialog(frame) == 0) return false;
    if (s.selection.hierarchicalUsed) {
      if (caseFindings(s).count > 0) return true;
      continue;
    }
    if (selectData(frame) == 0) return false;
    return true;
  }
}

void askFreeTextChiefComplaint(MainFrame& frame) {
  Session& s = frame.session();
  QDialog d(&frame);
  d.setObjectName("CH_COM_TEXT");
  d.setWindowTitle(" ");
  const DialogUnits du(&d);
  du.place(new QLabel("Please enter a free text description of the chief complaint:", &d), 8, 6, 220, 10);
  auto* edit = du.place(new QLineEdit(&d), 8, 20, 220, 12);
  edit->setObjectName("ctl101");
  edit->setMaxLength(98);
  endingButton(&d, du, 1, "&OK", 88, 38)->setDefault(true);
  d.setFixedSize(du.x(236), du.y(58));
  if (d.exec() == 1) s.caseRecord.chiefComplaintText = fromQt(edit->text().left(98));
}

void showSelectionSummary(MainFrame& frame) {
  Session& s = frame.session();
  QDialog d(&frame);
  d.setObjectName("CUR_SEL");
  d.setWindowTitle("Selection Summary");
  const DialogUnits du(&d);
  auto* list = du.place(new QListWidget(&d), 8, 8, 220, 120);
  list->setObjectName("ctl101");
  FindingList& buffer = selectionBuffer(s);
  if (buffer.count == 0) {
    list->addItem("No selections have been made.");
  } else {
    sortSelectionBuffer(s);
    for (int i = 0; i < buffer.count; ++i) list->addItem(toQt(selectionLineText(s, buffer.codeIndexAt(i), false)));
  }
  endingButton(&d, du, 1, "&OK", 88, 134)->setDefault(true);
  d.setFixedSize(du.x(236), du.y(154));
  d.exec();
}

}  // namespace zorad

#include "lexicon/ui/entry_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "lexicon/ui/lexicon_frame.h"
#include "inference/propagation.h"
#include "lexicon/lexicon_context.h"
#include "lexicon/keyword_dictionary.h"
#include "lexicon/keyword_search.h"
#include "lexicon/lexicon_offer.h"
#include "lexicon/search_ranking.h"
#include "lexicon/ui/selection_list.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

KeywordEntryDialog::KeywordEntryDialog(LexiconFrame& frame) : QDialog(&frame), frame_(frame) {
  LexiconContext& s = frame.session();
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
  // While a simulation is scored, the notes say which hypotheses the scores are based on.
  const EntryNotes notes = frame.entryNotes();
  for (int id : {108, 109}) {
    auto* note = du.place(new QLabel(toQt(id == 108 ? notes.hypothesis : notes.requests), this), 8,
                          id == 108 ? 114 : 124, 200, 10);
    note->setObjectName(QString("ctl%1").arg(id));
  }
  QPushButton* ok = numberedButton(this, du, 1, "&OK", 216, 20);
  ok->setDefault(true);
  QPushButton* cancel = numberedButton(this, du, 2, "&Cancel", 216, 38);
  QPushButton* hier = numberedButton(this, du, 3, "Hierarchical Entry...", 216, 56, 92);
  connect(ok, &QPushButton::clicked, this, [this] { search(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
  connect(hier, &QPushButton::clicked, this, [this] { done(-1); });
  setFixedSize(du.x(316), du.y(138));
  fields_[0]->setFocus();
}

void KeywordEntryDialog::search() {
  LexiconContext& s = frame_.session();
  std::string joined;
  for (QLineEdit* f : fields_) {
    const std::string t = fromQt(f->text().left(255));
    if (t.empty()) continue;
    if (joined.size() + t.size() + 1 >= 256) continue;
    joined += t + ";";
  }
  if (s.selection.chiefComplaintMode) s.caseRecord.chiefComplaintText = joined.substr(0, CaseRecord::kChiefComplaintLength);
  KeywordSearchResult found;
  const int r = searchKeywords(s, joined, s.caseRecord.simulation ? KeywordFilter::simulation : KeywordFilter::consultation,
                               found);
  if (r == kSearchFound) {
    found_->setText(QString("Found: %1").arg(found.results.size()));
    WaitCursor wait(s.messenger);
    FindingList& buffer = selectionBuffer(s);
    buffer.clear();
    for (std::int16_t c : found.results) addCandidates(s, c);
    if (buffer.count > 0) {
      sortSelectionBuffer(s);
      // The answer list opens on the line that is the typed term itself.
      std::vector<std::int16_t> offered;
      for (int i = 0; i < buffer.count; ++i) offered.push_back(buffer.codeIndexAt(i));
      s.selection.openOn = rankFoundCodes(s, joined, offered).front().code;
      done(1);
      return;
    }
    s.messenger.showInfoAtFocus(kAllConcluded);
    fields_[0]->setFocus();
    return;
  }
  if (r == kSearchRefused) {
    fields_[0]->selectAll();
    fields_[0]->setFocus();
    return;
  }
  // The lexicon is offered for the word that found nothing, in the first field.
  std::string entry = fromQt(fields_[0]->text());
  const LexiconOffer offer = offerLexicon(s, entry, found.failedWord, 1);
  if (offer.replaced) {
    fields_[0]->setText(toQt(entry));
    fields_[0]->setCursorPosition(0);
  }
  fields_[0]->setFocus();
}

SelectDataDialog::SelectDataDialog(LexiconFrame& frame, SelectMode mode) : QDialog(&frame), frame_(frame) {
  LexiconContext& s = frame.session();
  setObjectName("SELECTDATA");
  setWindowTitle(" ");
  const DialogUnits du(this);
  auto* label = du.place(new QLabel("Please select the desired patient finding(s):", this), 8, 4, 260, 10);
  label->setObjectName("ctl102");
  lines_ = openSelectionLines(s, mode);
  const int openOn = mode == SelectMode::select && s.selection.openOn >= 0 ? revealLine(s, lines_, s.selection.openOn) : -1;
  s.selection.openOn = -1;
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
  if (openOn >= 0) {
    list_->setCurrentIndex(list_->model()->index(openOn, 0));
    list_->selectionModel()->select(list_->model()->index(openOn, 0), QItemSelectionModel::ClearAndSelect);
  } else if (!s.caseRecord.simulation && !lines_.empty()) {
    list_->selectionModel()->select(list_->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
  }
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

HierarchyDialog::HierarchyDialog(LexiconFrame& frame) : QDialog(&frame), frame_(frame) {
  LexiconContext& s = frame.session();
  setObjectName("HIER_FIND");
  setWindowTitle("Hierarchical Entry");
  const DialogUnits du(this);
  pathList_ = du.place(new QListWidget(this), 8, 6, 240, 8);
  pathList_->setObjectName("ctl107");
  pathList_->hide();
  list_ = new SelectionListView(s, lines_, this, true);
  list_->setObjectName("ctl106");
  du.place(list_, 8, 6, 240, 180);
  list_->expandHook = [this](int row) {
    if (row < 0) {
      backTo(static_cast<int>(path_.size()) - 2);
      return true;
    }
    openLevel(row);
    return true;
  };
  QPushButton* process = numberedButton(this, du, 101, "Process", 256, 6, 92);
  process->setDefault(true);
  QPushButton* cancel = numberedButton(this, du, 102, "Cancel", 256, 24, 92);
  QPushButton* keywords = numberedButton(this, du, 103, "Keyword Entry...", 256, 42, 92);
  QPushButton* summary = numberedButton(this, du, 104, "Selection Summary", 256, 60, 92);
  auto* picture = numberedButton(this, du, 105, "Picture", 256, 78, 92);
  picture->hide();
  connect(process, &QPushButton::clicked, this, [this] {
    if (!list_->takeValueEdit()) return;
    LexiconContext& ss = frame_.session();
    processHierarchy(ss, lines_);
    done(1);
    if (!ss.caseRecord.simulation && ss.selection.chiefComplaintMode) askFreeTextChiefComplaint(frame_);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
  connect(keywords, &QPushButton::clicked, this, [this] { done(-1); });
  connect(summary, &QPushButton::clicked, this, [this] {
    saveLinesToBuffer(frame_.session(), lines_);
    showSelectionSummary(frame_);
  });
  connect(pathList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { backTo(pathList_->row(item) - 1); });
  setFixedSize(du.x(356), du.y(194));
  lines_ = hierarchyCategories(s);
  list_->reload();
  list_->setFocus();
}

void HierarchyDialog::fill() {
  LexiconContext& s = frame_.session();
  lines_ = path_.empty() ? hierarchyCategories(s) : hierarchyChildren(s, path_.back().codeIndex);
  pathList_->clear();
  for (const SelectionLine& l : path_) pathList_->addItem(QString(2 * static_cast<int>(pathList_->count()), ' ') + toQt(l.text));
  // The path grows by one 16-pixel line for each level and the level's list moves down.
  const int pathHeight = static_cast<int>(path_.size()) * 16 + (path_.empty() ? 0 : 4);
  pathList_->setVisible(!path_.empty());
  pathList_->setGeometry(pathList_->x(), list_->parentWidget() ? 8 : 8, list_->width(), pathHeight);
  list_->setGeometry(list_->x(), 8 + pathHeight, list_->width(), height() - 16 - pathHeight);
  list_->reload();
  list_->setCurrentIndex(list_->model()->index(0, 0));
}

void HierarchyDialog::openLevel(int row) {
  LexiconContext& s = frame_.session();
  saveLinesToBuffer(s, lines_);
  recordAnswers(s, lines_);
  path_.push_back(lines_[static_cast<std::size_t>(row)]);
  fill();
}

void HierarchyDialog::backTo(int pathRow) {
  LexiconContext& s = frame_.session();
  saveLinesToBuffer(s, lines_);
  recordAnswers(s, lines_);
  const int keep = std::max(0, pathRow + 1);
  if (keep >= static_cast<int>(path_.size()) && !path_.empty()) path_.resize(path_.size() - 1);
  else path_.resize(static_cast<std::size_t>(keep));
  fill();
}

int runEntryDialog(LexiconFrame& frame) {
  LexiconContext& s = frame.session();
  for (;;) {
    int r;
    if (s.selection.hierarchicalMode) {
      HierarchyDialog d(frame);
      r = d.exec();
      s.selection.hierarchicalUsed = r == 1;
    } else {
      KeywordEntryDialog d(frame);
      r = d.exec();
      s.selection.hierarchicalUsed = false;
    }
    if (r == -1) {
      s.selection.hierarchicalMode = !s.selection.hierarchicalMode;
      continue;
    }
    return r == 1 ? 1 : 0;
  }
}

int selectData(LexiconFrame& frame) {
  LexiconContext& s = frame.session();
  s.selection.followUpFrames.clear();
  s.selection.followUpActive = true;
  SelectDataDialog d(frame, SelectMode::select);
  const int r = d.exec() == 1 ? 1 : 0;
  s.selection.followUpActive = false;
  // The frames to document are entered through the best-information dialog once it is here.
  s.selection.followUpFrames.clear();
  return r;
}

bool enterFindings(LexiconFrame& frame) {
  LexiconContext& s = frame.session();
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

void askFreeTextChiefComplaint(LexiconFrame& frame) {
  LexiconContext& s = frame.session();
  QDialog d(&frame);
  d.setObjectName("CH_COM_TEXT");
  d.setWindowTitle(" ");
  const DialogUnits du(&d);
  du.place(new QLabel("Please enter a free text description of the chief complaint:", &d), 8, 6, 264, 10);
  auto* edit = du.place(new QLineEdit(&d), 8, 20, 264, 12);
  edit->setObjectName("ctl101");
  edit->setMaxLength(98);
  endingButton(&d, du, 1, "&OK", 110, 38)->setDefault(true);
  d.setFixedSize(du.x(280), du.y(58));
  if (d.exec() == 1) s.caseRecord.chiefComplaintText = fromQt(edit->text().left(98));
}

void showSelectionSummary(LexiconFrame& frame) {
  LexiconContext& s = frame.session();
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

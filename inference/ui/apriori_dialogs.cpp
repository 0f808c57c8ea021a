// The site prior tables of the Edit menu (PROBS, SELECT_APRI, MAKE_APRI, APRIORI, TWEAK_APRI)
// and the test-cost editor COSTS, over the apriori and cost operations of the inference layer.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QShortcut>
#include <algorithm>

#include "inference/inference_context.h"
#include "inference/ui/inference_frame.h"
#include "inference/apriori.h"
#include "inference/logic_printer.h"
#include "inference/ui/preferences_dialogs.h"
#include "kb/descriptions.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

namespace {

// SELECT_APRI: the chosen table (-1 for the compiled priors when they are offered), -2 on Cancel.
int chooseTable(InferenceFrame& frame, bool withCompiled) {
  // The list order is the table number: the names are added in the order aprioriTableNames gives
  // them, so a row turns into a table number by arithmetic alone. Adding, sorting or filtering
  // rows here would make the caller open the wrong table.
  InferenceContext& s = frame.session();
  QDialog d(&frame);
  d.setObjectName("SELECT_APRI");
  d.setWindowTitle("Select Apriori Table");
  const DialogUnits du(&d);
  auto* list = du.place(new QListWidget(&d), 8, 8, 150, 90);
  list->setObjectName("ctl3");
  if (withCompiled) list->addItem(toQt(kCompiledTableName));
  for (const std::string& name : aprioriTableNames(s)) list->addItem(toQt(name));
  QPushButton* select = endingButton(&d, du, 1, "&Select", 20, 104, 50);
  select->setEnabled(false);
  select->setDefault(true);
  endingButton(&d, du, 2, "&Cancel", 90, 104, 50);
  // Select can be pressed only while a row is current; the signal reports -1 when none is.
  QObject::connect(list, &QListWidget::currentRowChanged, &d, [select](int row) { select->setEnabled(row >= 0); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, &d, [&d] { d.done(1); });
  d.setFixedSize(du.x(166), du.y(124));
  list->setFocus();
  // Cancel and Escape both end with a result other than 1. They give -2 because -1 is a real
  // answer when the compiled priors are offered.
  if (d.exec() != 1 || list->currentRow() < 0) return -2;
  // The compiled priors take row 0 when offered and push the tables down by one: row 0 gives -1
  // and row 1 gives table 0. Without them row 0 is table 0.
  return list->currentRow() - (withCompiled ? 1 : 0);
}

// TWEAK_APRI for one frame: Done sets the site prior and writes the table.
void tweakPrior(InferenceFrame& frame, int table, std::int16_t f) {
  InferenceContext& s = frame.session();
  // f is a frame index, while descriptions are looked up by code index, so the frame's code is
  // needed first.
  const std::int16_t code = s.kb.frameCodeIndex(f);
  QDialog d(&frame);
  d.setObjectName("TWEAK_APRI");
  d.setWindowTitle("Apriori");
  const DialogUnits du(&d);
  auto* text = du.place(new QLabel(toQt(getDescription(s, code)), &d), 8, 6, 180, 10);
  text->setObjectName("ctl4");
  du.place(new QLabel("Prior per million:", &d), 8, 22, 70, 10);
  auto* edit = du.place(new QLineEdit(QString::number(priorPerMillion(s.kb.framePrior(f))), &d), 80, 20, 50, 12);
  edit->setObjectName("ctl3");
  du.place(new QLabel("Zorad's apriori is:", &d), 8, 38, 70, 10);
  du.place(new QLabel(QString::number(priorPerMillion(compiledPrior(s, f))), &d), 80, 38, 50, 10)->setObjectName("ctl5");
  QPushButton* done = numberedButton(&d, du, 1, "Done", 40, 56, 50);
  done->setDefault(true);
  endingButton(&d, du, 2, "Quit", 110, 56, 50);
  // Done closes the window from this handler, so that a refused number leaves it open with the
  // text selected for retyping.
  QObject::connect(done, &QPushButton::clicked, &d, [&] {
    bool ok = false;
    // toLong gives 0 for text it cannot read, and 0 is a valid prior, so ok has to be tested as
    // well as the range. An empty field or "12.5" is refused this way.
    const long v = edit->text().trimmed().toLong(&ok);
    if (!ok || v < 0 || v > 1000000) {
      s.messenger.showInfoAtFocus("Please enter the prior as a whole number of cases per million, from 0 to 1000000.");
      edit->selectAll();
      edit->setFocus();
      return;
    }
    // v stays in cases per million: 1234 ends up in the table as 0.001234. The table is written
    // only when setSitePrior reports success, but the window closes either way.
    if (setSitePrior(s, s.kb.frameKey(f), v, f)) writeAprioriTable(s, table);
    d.done(1);
  });
  d.setFixedSize(du.x(196), du.y(76));
  edit->selectAll();
  edit->setFocus();
  d.exec();
}

// APRIORI: the frame groups, then a group's bayesian frames with their priors.
void editTable(InferenceFrame& frame, int table) {
  InferenceContext& s = frame.session();
  // Puts the priors of the table being edited into s.kb, where framePrior reads them for the list
  // and for tweakPrior. They replace the resident priors there, so the caller has to load the
  // resident table again once this window closes.
  reloadFrameTable(s, table);
  QDialog d(&frame);
  d.setObjectName("APRIORI");
  d.setWindowTitle("Apriori Table");
  const DialogUnits du(&d);
  du.place(new QLabel("ZORAD(/mil)  This Site  Frame", &d), 8, 4, 200, 10)->setObjectName("ctl-1");
  auto* list = du.place(new QListWidget(&d), 8, 16, 240, 140);
  list->setObjectName("ctl4");
  auto* categories = du.place(new QCheckBox("Show Categories", &d), 8, 162, 96, 10);
  categories->setObjectName("ctl3");
  QPushButton* choose = numberedButton(&d, du, 1, "Select", 110, 160, 50);
  choose->setDefault(true);
  endingButton(&d, du, 2, "Stop", 180, 160, 50);
  // Runs parallel to the list: row i of the list stands for rows[i]. showingGroups tells which of
  // the two kinds of index it holds, so both change together.
  std::vector<std::int16_t> rows;  // code indexes of the groups, or frame indexes
  bool showingGroups = true;
  auto showGroups = [&] {
    showingGroups = true;
    rows = listFrameGroups(s);
    list->clear();
    for (std::int16_t g : rows) list->addItem(toQt(getDescription(s, g)));
    categories->setChecked(true);
    choose->setText("Select");
  };
  // Takes the group by value, because the argument may come from an element of rows, which is
  // cleared below.
  auto showFrames = [&](std::int16_t group) {
    showingGroups = false;
    std::vector<std::pair<std::string, std::int16_t>> frames;
    const std::uint8_t second = s.kb.codeBytes(group)[1];
    // A group's frames follow its own code directly and share its second byte. The walk stops at
    // the first code that is no frame code or has another second byte, and after 256 codes at the
    // latest.
    for (std::int32_t c = group + 1, n = 0; c < s.kb.codeCount && n < 256; ++c, ++n) {
      const auto ci = static_cast<std::int16_t>(c);
      if (!s.kb.isFrameCode(ci) || s.kb.codeBytes(ci)[1] != second) break;
      const std::int16_t f = s.kb.frameOfCode(ci);
      // A code without a frame, or with a frame of another kind, is passed over without ending the
      // walk.
      if (f >= 0 && s.kb.frameKind(f) == 1) frames.push_back({getDescription(s, ci), f});
    }
    // Orders by description, and by frame index where descriptions are equal. rows is filled only
    // after the sort, in step with the list.
    std::sort(frames.begin(), frames.end());
    rows.clear();
    list->clear();
    for (const auto& [text, f] : frames) {
      const long compiled = priorPerMillion(compiledPrior(s, f));
      const long site = priorPerMillion(s.kb.framePrior(f));
      // The priors are compared after conversion to cases per million, so "same" means equal at
      // that precision. The description is put in last, so that a percent sign and digit in it
      // cannot be taken for a placeholder.
      list->addItem(QString("%1  %2  %3").arg(compiled, 10).arg(site == compiled ? QString("same") : QString::number(site), 9)
                        .arg(toQt(text)));
      rows.push_back(f);
    }
    categories->setChecked(false);
    choose->setText("Change");
  };
  auto act = [&] {
    const int row = list->currentRow();
    // currentRow is -1 when no row is current, for instance in an empty list. Passing this test
    // also guarantees that rows[0] exists below.
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    if (showingGroups) {
      showFrames(rows[static_cast<std::size_t>(row)]);
    } else {
      tweakPrior(frame, table, rows[static_cast<std::size_t>(row)]);
      // The list is built again to show the new prior. The group was not kept, so it is looked up
      // from the first two bytes of the first frame's code. The descriptions have not changed, so
      // the sort gives the same order and the old row number finds the same frame.
      const std::int16_t group = s.kb.findCode(s.kb.codeBytes(s.kb.frameCodeIndex(rows[0])), 2);
      if (group >= 0) showFrames(group);
      list->setCurrentRow(row);
    }
  };
  QObject::connect(choose, &QPushButton::clicked, &d, act);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &d, act);
  // Connected to clicked and not to toggled, because showGroups and showFrames set the box
  // themselves and setChecked emits only toggled. A click on a box that is already checked shows
  // the groups again and checks it again.
  QObject::connect(categories, &QCheckBox::clicked, &d, [&] { showGroups(); });
  showGroups();
  d.setFixedSize(du.x(256), du.y(180));
  list->setFocus();
  d.exec();
}

}  // namespace

// Asks for one of three tasks and runs it after the PROBS window has closed. Creating and editing
// load another table into the session for a while and then bring the resident one back; only the
// third task changes which table is resident.
void runAprioriTablesDialog(InferenceFrame& frame) {
  InferenceContext& s = frame.session();
  QDialog d(&frame);
  d.setObjectName("PROBS");
  d.setWindowTitle("Apriori Tables");
  const DialogUnits du(&d);
  int y = 8;
  for (int id : {101, 102, 103}) {
    static const char* texts[] = {"Create &New Table", "&Edit Saved Table", "Change &Resident Table"};
    QPushButton* b = numberedButton(&d, du, id, texts[id - 101], 20, y, 100);
    // The buttons 101, 102 and 103 end the dialog with 1, 2 and 3. Cancel ends it with 0, as
    // Escape does, and 0 matches none of the branches below.
    QObject::connect(b, &QPushButton::clicked, &d, [&d, id] { d.done(id - 100); });
    if (id == 101) b->setDefault(true);
    y += 18;
  }
  QPushButton* cancel = numberedButton(&d, du, 2, "&Cancel", 20, 66, 100);
  QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.done(0); });
  d.setFixedSize(du.x(140), du.y(88));
  const int choice = d.exec();
  // Read before any task runs, since it is the table to return to after an edit.
  const int resident = currentAprioriTable(s);
  if (choice == 1) {
    QDialog m(&frame);
    m.setObjectName("MAKE_APRI");
    m.setWindowTitle("New Apriori Table");
    const DialogUnits mu(&m);
    auto* nameLabel = mu.place(new QLabel("Table &name:", &m), 8, 8, 60, 10);
    auto* name = mu.place(new QLineEdit("Local Apriori Table", &m), 70, 6, 110, 12);
    nameLabel->setBuddy(name);
    name->setObjectName("ctl5");
    name->setMaxLength(kAprioriNameChars);
    auto* fromDefault = mu.place(new QRadioButton("&Default inpatient values", &m), 8, 24, 150, 10);
    fromDefault->setObjectName("ctl3");
    fromDefault->setChecked(true);
    auto* fromTable = mu.place(new QRadioButton("&Previously created table", &m), 8, 36, 150, 10);
    fromTable->setObjectName("ctl4");
    endingButton(&m, mu, 1, "OK", 40, 54, 50)->setDefault(true);
    endingButton(&m, mu, 2, "Cancel", 110, 54, 50);
    m.setFixedSize(mu.x(190), mu.y(74));
    if (m.exec() != 1) return;
    // -1 asks for the default values. A table to copy from is 0 or more, because chooseTable does
    // not offer the compiled priors here, so a negative answer can only be Cancel.
    int base = -1;
    if (fromTable->isChecked()) {
      base = chooseTable(frame, false);
      if (base < 0) return;
    }
    const int n = createAprioriTable(s, fromQt(name->text()), base);
    // No table was made and none was loaded, so there is nothing to bring back.
    if (n < 0) return;
    editTable(frame, n);
    // editTable left the new table's priors in s.kb; this puts the resident ones back.
    reloadFrameTable(s, resident);
  } else if (choice == 2) {
    const int n = chooseTable(frame, false);
    if (n < 0) return;
    editTable(frame, n);
    reloadFrameTable(s, resident);
  } else if (choice == 3) {
    const int n = chooseTable(frame, true);
    // Only -2 means Cancel here: -1 is the choice of the compiled priors and must go through.
    // Choosing the table that is already resident needs no work.
    if (n == -2 || n == resident) return;
    if (setCurrentAprioriTable(s, n)) reloadFrameTable(s, n);
  }
}

// Lists the categories and opens one to show its tests beneath it. Each row carries its code index
// in UserRole and, in UserRole + 1, whether it is a category; the handlers tell the two kinds
// apart by that flag alone. A change goes into s.kb at once and to the disk only through the
// question on Quit.
void runCostEditor(InferenceFrame& frame) {
  InferenceContext& s = frame.session();
  QDialog d(&frame);
  d.setObjectName("COSTS");
  d.setWindowTitle("Test Costs");
  const DialogUnits du(&d);
  auto* list = du.place(new QListWidget(&d), 8, 8, 220, 140);
  list->setObjectName("ctl3");
  du.place(new QLabel("Cost: $", &d), 8, 156, 30, 10);
  auto* edit = du.place(new QLineEdit(&d), 40, 154, 30, 12);
  edit->setObjectName("ctl4");
  edit->setMaxLength(4);
  QPushButton* change = numberedButton(&d, du, 1, "Change", 90, 154, 50);
  QPushButton* quit = numberedButton(&d, du, 2, "Quit", 160, 154, 50);
  quit->setDefault(true);
  bool changed = false;
  // The categories: one-byte codes above 6, in code order, up to the first above 100.
  for (std::int16_t c = 0; c < s.kb.codeCount; ++c) {
    const std::uint8_t* b = s.kb.codeBytes(c);
    // A code starting 7, 0 becomes a row, while 7, 3 is left for toggle to add. The break below
    // relies on the codes being in ascending order.
    if (b[1] != 0 || b[0] <= 6) continue;
    if (b[0] > 100) break;
    auto* item = new QListWidgetItem(toQt(getDescription(s, c)), list);
    item->setData(Qt::UserRole, int(c));
    item->setData(Qt::UserRole + 1, true);
  }
  // Used both for new rows and after a change, so the two look alike. The cost is padded to four
  // places, enough for the largest accepted value, 9999.
  auto rowText = [&s](std::int16_t c) {
    return QString(" $%1 %2").arg(s.kb.testCost(c), 4).arg(toQt(getDescription(s, c)));
  };
  auto toggle = [&](QListWidgetItem* item) {
    if (!item || !item->data(Qt::UserRole + 1).toBool()) return;
    const int row = list->row(item);
    const auto code = static_cast<std::int16_t>(item->data(Qt::UserRole).toInt());
    // No separate open flag is kept: a category is open when the row below it is a test. Closing
    // removes rows until the next category or the end of the list. takeItem hands over ownership,
    // so each row is deleted.
    if (row + 1 < list->count() && !list->item(row + 1)->data(Qt::UserRole + 1).toBool()) {
      while (row + 1 < list->count() && !list->item(row + 1)->data(Qt::UserRole + 1).toBool()) delete list->takeItem(row + 1);
      return;
    }
    int at = row + 1;
    // The tests of a category follow it in code order with the same first byte, so the first
    // different byte ends the walk.
    for (std::int32_t c = code + 1; c < s.kb.codeCount; ++c) {
      const auto ci = static_cast<std::int16_t>(c);
      const std::uint8_t* b = s.kb.codeBytes(ci);
      if (b[0] != s.kb.codeBytes(code)[0]) break;
      if (b[2] != 0) continue;  // fewer than three significant bytes
      // Made without the list as parent, which would append it at the end; insertItem places it
      // under its category and at++ keeps the code order.
      auto* child = new QListWidgetItem(rowText(ci));
      child->setData(Qt::UserRole, int(ci));
      child->setData(Qt::UserRole + 1, false);
      list->insertItem(at++, child);
    }
  };
  QObject::connect(list, &QListWidget::itemDoubleClicked, &d, toggle);
  QObject::connect(list, &QListWidget::currentItemChanged, &d, [&](QListWidgetItem* item) {
    // A category has no cost of its own to edit, and the current item may be null, so the field is
    // left as it is.
    if (!item || item->data(Qt::UserRole + 1).toBool()) return;
    edit->setText(QString::number(s.kb.testCost(static_cast<std::int16_t>(item->data(Qt::UserRole).toInt()))));
    edit->selectAll();
  });
  QObject::connect(change, &QPushButton::clicked, &d, [&] {
    QListWidgetItem* item = list->currentItem();
    if (!item || item->data(Qt::UserRole + 1).toBool()) return;
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 9999) {
      s.messenger.showInfoAtFocus("Please enter the cost as a whole number of dollars, from 0 to 9999.");
      return;
    }
    const auto code = static_cast<std::int16_t>(item->data(Qt::UserRole).toInt());
    s.kb.setTestCost(code, static_cast<std::int16_t>(v));
    item->setText(rowText(code));
    changed = true;
  });
  // Answering no skips only the writing: the changed costs stay in s.kb for the running session.
  QObject::connect(quit, &QPushButton::clicked, &d, [&] {
    if (changed && s.ui.question(MessageOwner::focusWindow, "Confirm", "Do you want to save the changes on the disk?",
                                 MessageIcon::question, QuestionButtons::yesNo) == Answer::yes)
      writeTestCosts(s);
    d.done(2);
  });
  // The space bar opens and closes a category as the double click does.
  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), list);
  QObject::connect(space, &QShortcut::activated, &d, [&] { toggle(list->currentItem()); });
  d.setFixedSize(du.x(236), du.y(176));
  list->setFocus();
  d.exec();
}

}  // namespace zorad

// Every dialog of the program from the keyboard alone: each one, opened as the program opens it
// (through the dialogs before it where it is reached that way), has a default button for Enter,
// lets Tab reach every enabled control that takes input, gives each label that names a mnemonic
// a control to go to, and shows every text whole: at 100 %, 150 % and 200 %, and in large user
// fonts.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/differential.h"
#include "case/ui/case_file_dialogs.h"
#include "case/ui/icd9_dialog.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_name_dialog.h"
#include "app/ui/startup_dialogs.h"
#include "inference/ui/preferences_dialogs.h"
#include "kb/ui/free_memory_dialog.h"
#include "lexicon/ui/best_info_dialog.h"
#include "lexicon/ui/browse_window.h"
#include "lexicon/ui/entry_dialogs.h"
#include "lexicon/ui/literature_windows.h"
#include "sim/ui/qt_sim_ui.h"
#include "program/tests/ui_test_support.h"
#include "sim/ui/cheat_dialogs.h"
#include "sim/ui/method_dialogs.h"
#include "sim/ui/results_dialogs.h"
#include "sim/ui/simulation_commands.h"
#include "sim/ui/start_dialogs.h"

namespace zorad::test {
namespace {

// The tests go by base class, so a QListWidget counts as an item view and radio buttons and check
// boxes count as buttons. Labels and plain containers fail every cast and are never expected to
// take the focus.
bool takesInput(QWidget* w) {
  return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
         qobject_cast<QTextEdit*>(w);
}

// The controls Tab must reach: visible, enabled, taking input; of a group of radio buttons one
// stands for the group (the arrow keys move within it).
QList<QWidget*> tabTargets(QWidget* d, QSet<QWidget*>& groupedRadios) {
  QList<QWidget*> out;
  // findChildren descends through all levels, so controls inside group boxes are found too.
  for (QWidget* w : d->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(d) || !w->isEnabled() || !takesInput(w)) continue;
    // A child that is itself a window, or sits in one, has a Tab order of its own and is left out.
    if (w->window() != d) continue;
    // The radio button is only noted here and still goes into the list; checkKeyboard later
    // accepts it when another button of its group was reached.
    if (auto* r = qobject_cast<QRadioButton*>(w); r && r->autoExclusive()) groupedRadios.insert(w);
    out << w;
  }
  return out;
}

// Every text fits its control: each label and button needs no more room than it has (a
// wrapping label no more height).
void expectTextsWhole(QWidget* d) {
  const std::string name = d->objectName().toStdString();
  auto fits = [&](QWidget* w, const QString& text) {
    if (!w->isVisibleTo(d) || text.isEmpty()) return;
    // A push button's own hint has a style's minimum width; its text with the frame is what counts.
    QSize need = w->sizeHint();
    if (qobject_cast<QPushButton*>(w)) need.setWidth(w->fontMetrics().horizontalAdvance(QString(text).remove('&')) + 8);
    auto* l = qobject_cast<QLabel*>(w);
    const bool wraps = l && l->wordWrap();
    const bool ok = wraps ? l->heightForWidth(w->width()) <= w->height() : need.width() <= w->width() + 1;
    if (!ok)
      ADD_FAILURE() << name << ": \"" << text.toStdString() << "\" needs " << need.width() << "x" << need.height()
                    << " but has " << w->width() << "x" << w->height();
  };
  for (QLabel* l : d->findChildren<QLabel*>())
    if (l->pixmap().isNull()) fits(l, l->text());
  for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) fits(b, b->text());
  expectRowsHighEnough(d);
  expectNoTextsOverlap(d);
}

// The checks on one open dialog; failures name it.
void checkKeyboard(QWidget* d) {
  const std::string name = d->objectName().toStdString();
  bool hasDefault = false;
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->isVisibleTo(d) && b->isDefault()) hasDefault = true;
  EXPECT_TRUE(hasDefault) << name << ": no default button";

  for (QLabel* l : d->findChildren<QLabel*>()) {
    const QString t = QString(l->text()).replace("&&", "");
    if (l->textFormat() != Qt::RichText && t.contains('&') && !l->buddy())
      ADD_FAILURE() << name << ": the label \"" << l->text().toStdString() << "\" names a mnemonic but no control";
  }

  // One mnemonic leads to one control.
  QMap<QChar, QString> mnemonics;
  auto mnemonic = [&](QWidget* w, const QString& text) {
    const int at = QString(text).replace("&&", "  ").indexOf('&');
    if (at < 0 || at + 1 >= text.size() || !w->isVisibleTo(d)) return;
    const QChar key = text[at + 1].toLower();
    // The font choice's given texts share Alt+D, which then moves between the two buttons.
    const bool given = d->objectName() == "FONT_CHOICE" && key == 'd';
    if (mnemonics.contains(key) && !given)
      ADD_FAILURE() << name << ": Alt+" << QString(key).toStdString() << " stands for " << mnemonics[key].toStdString() << " and "
                    << text.toStdString();
    mnemonics.insert(key, text);
  };
  for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) mnemonic(b, b->text());
  for (QLabel* l : d->findChildren<QLabel*>())
    if (l->textFormat() != Qt::RichText) mnemonic(l, l->text());

  expectTextsWhole(d);

  QSet<QWidget*> radios;
  const QList<QWidget*> targets = tabTargets(d, radios);
  d->activateWindow();
  QApplication::setActiveWindow(d);
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != d) {
    QTest::keyClick(d, Qt::Key_Tab);
    focus = QApplication::focusWidget();
  }
  QSet<QWidget*> reached;
  for (int i = 0; i < 2 * targets.size() + 4 && focus; ++i) {
    reached.insert(focus);
    QTest::keyClick(focus, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    if (next == focus && targets.size() > 1) {
      ADD_FAILURE() << name << ": Tab stays in " << focus->metaObject()->className() << " "
                    << focus->objectName().toStdString();
      break;
    }
    focus = next;
  }
  for (QWidget* w : targets) {
    bool ok = reached.contains(w);
    if (!ok && radios.contains(w))
      for (QWidget* other : reached)
        if (radios.contains(other) && other->parentWidget() == w->parentWidget()) ok = true;
    EXPECT_TRUE(ok) << name << ": Tab never reaches " << w->metaObject()->className() << " "
                    << w->objectName().toStdString() << " \""
                    << (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text().toStdString() : "")
                    << "\"";
  }
}

// One dialog expected on the way, by name, and what to do with it once it is open.
struct Step {
  QString dialog;
  std::function<void(QWidget*)> act;
};

// The number is captured by value, so the step stays valid after this call has returned.
Step clickStep(const char* dialog, int number) {
  return {dialog, [number](QWidget* d) { clickLater(d, number); }};
}

// A dialog, how the program opens it, the dialogs on the way there and those to leave after it.
struct DialogCase {
  // Serves both as the failure trace and as the name under which the script expects the dialog.
  const char* name;
  std::function<void(MainFrame&)> open;
  std::vector<Step> before;
  // Only TWEAK_APRI uses this: after it is closed, APRIORI is expected once more and is left with
  // its button 2.
  std::vector<Step> after;
};

std::int16_t topDisease(Session& s) { return s.kb.frameCodeIndex(frameListEntry(s, 0).frameIndex); }

std::vector<DialogCase> dialogCases() {
  return {
      {"STARTUP", [](MainFrame& f) { StartupDialog(&f, true).exec(); }, {}, {}},
      {"AboutBox", [](MainFrame& f) { runAboutBox(&f); }, {}, {}},
      {"PATIENT_NAME", [](MainFrame& f) { editDemographics(f, true); }, {}, {}},
      {"SEARCHFIND", [](MainFrame& f) { KeywordEntryDialog(f).exec(); }, {}, {}},
      {"SELECTDATA",
       [](MainFrame& f) {
         Session& s = f.session();
         selectionBuffer(s).clear();
         for (int i = 0; i < caseFindings(s).count; ++i) addCandidates(s, caseFindings(s).codeIndexAt(i));
         sortSelectionBuffer(s);
         SelectDataDialog(f, SelectMode::select).exec();
       },
       {},
       {}},
      {"HIER_FIND", [](MainFrame& f) { HierarchyDialog(f).exec(); }, {}, {}},
      {"CH_COM_TEXT", [](MainFrame& f) { askFreeTextChiefComplaint(f); }, {}, {}},
      {"CUR_SEL", [](MainFrame& f) { showSelectionSummary(f); }, {}, {}},
      {"BESTINFO",
       [](MainFrame& f) {
         FindingOffer offer;
         offer.caption = "Most Useful Information";
         offer.header = "Hypothesis under consideration: a disease";
         for (int i = 0; i < 2; ++i) offer.lines.push_back({caseFindings(f.session()).codeIndexAt(i), "a finding", 10, i == 1, false});
         std::vector<OfferedAnswer> answers;
         runBestInfoDialog(f, offer, answers);
       },
       {},
       {}},
      {"LEXICON",
       [](MainFrame& f) {
         LexiconRequest r;
         r.failedWord = "chst";
         r.words = {"chest", "chills"};
         dynamic_cast<QtSimUi&>(f.session().ui).runLexiconDialog(r);
       },
       {},
       {}},
      {"UNDEFINED_CODES",
       [](MainFrame& f) { dynamic_cast<QtSimUi&>(f.session().ui).listUndefinedCodes("Codes", "Not known:", {"1.2.3"}); },
       {},
       {}},
      {"OPEN", [](MainFrame& f) { runOpenDialog(f); }, {}, {}},
      {"SAVE_AS", [](MainFrame& f) { runSaveAsDialog(f, "CASE", ".CON", true); }, {}, {}},
      {"FILE_EXISTS", [](MainFrame& f) { runFileExistsDialog(f, "CASE.CON"); }, {}, {}},
      {"PREFS", [](MainFrame& f) { runPreferencesDialog(f); }, {}, {}},
      {"SIM_PREFS", [](MainFrame& f) { runSimulationPreferences(f); }, {}, {}},
      {"FONT_CHOICE", [](MainFrame& f) { runFontChoice(f); }, {}, {}},
      {"PROBS", [](MainFrame& f) { runAprioriTablesDialog(f); }, {}, {}},
      {"MAKE_APRI", [](MainFrame& f) { runAprioriTablesDialog(f); }, {clickStep("PROBS", 101)}, {}},
      {"SELECT_APRI", [](MainFrame& f) { runAprioriTablesDialog(f); }, {clickStep("PROBS", 103)}, {}},
      {"APRIORI", [](MainFrame& f) { runAprioriTablesDialog(f); }, {clickStep("PROBS", 101), clickStep("MAKE_APRI", 1)}, {}},
      {"TWEAK_APRI",
       [](MainFrame& f) { runAprioriTablesDialog(f); },
       {clickStep("PROBS", 101), clickStep("MAKE_APRI", 1),
        {"APRIORI",
         [](QWidget* d) {
           // A group, then its first frame.
           auto* list = control<QListWidget>(d, 4);
           clickRow(list, 0);
           click(control<QPushButton>(d, 1));
           clickRow(list, 0);
           clickLater(d, 1);
         }}},
       {clickStep("APRIORI", 2)}},
      {"COSTS", [](MainFrame& f) { runCostEditor(f); }, {}, {}},
      {"SHOWMEM", [](MainFrame& f) { showFreeMemory(&f, false); }, {}, {}},
      {"S_SAVETYPE", [](MainFrame& f) { runSaveTypeDialog(&f); }, {}, {}},
      {"SHOW_FINAL_DX", [](MainFrame& f) { runFinalDiagnosisDialog(&f, "The final diagnosis:", {"a disease"}); }, {}, {}},
      {"ICD9", [](MainFrame& f) { showIcd9Codes(f, topDisease(f.session())); }, {}, {}},
      {"KeyWordBox",
       [](MainFrame& f) {
         KeywordBox box(f);
         if (box.ready()) box.exec();
       },
       {},
       {}},
      {"BROWSE", [](MainFrame& f) { pickFrame(f, PickerMode::browse); }, {}, {}},
      {"BROWSE_HELP", [](MainFrame& f) { showBrowseHelp(&f, 21); }, {}, {}},
      {"SIM_METHOD", [](MainFrame& f) { runSimulationMethodDialog(&f, 102); }, {}, {}},
      {"SELECT_ONE", [](MainFrame& f) { runSelectOneDialog(&f, {"Please select:", {"one row", "another row"}}); }, {}, {}},
      {"SIMPLE_SEARCH",
       [](MainFrame& f) {
         std::string text = "cough";
         runSimpleSearchDialog(&f, "Enter keyword(s) for search:", text);
       },
       {},
       {}},
      {"S_OPENOPTS", [](MainFrame& f) { runOpenOptionsDialog(f, false); }, {}, {}},
      {"STARTCASE",
       [](MainFrame& f) { StartCaseDialog(&f, {"A Patient", "is female, aged 40 years", "cough"}).exec(); },
       {},
       {}},
      {"SIM_CONGRATS", [](MainFrame& f) { runCongratulations(&f, "Congratulations!"); }, {}, {}},
      {"SHOWRESULTS",
       [](MainFrame& f) { runResults(&f, f.session(), {{{"No----  cough  (53%)", false, "No----", "cough", "(53%)"}}, true, true}); },
       {},
       {}},
      {"S_EXPLAINSCORE", [](MainFrame& f) { runExplainScore(&f, {}); }, {}, {}},
  };
}

// Opens every dialog as the program opens it, runs the check on it and ends it with Escape.
void forEveryDialog(MainFrame& frame, const std::function<void(QWidget*)>& check) {
  for (const DialogCase& c : dialogCases()) {
    SCOPED_TRACE(c.name);
    bool checked = false;
    {
      ModalScript script;
      for (const Step& s : c.before) script.expect(s.dialog, s.act);
      script.expect(c.name, [&checked, &check](QWidget* d) {
        check(d);
        checked = true;
        auto* dialog = qobject_cast<QDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        // Escape ends it, as from the keyboard.
        QTimer::singleShot(0, dialog, [dialog] { press(dialog, Qt::Key_Escape); });
      });
      for (const Step& s : c.after) script.expect(s.dialog, s.act);
      c.open(frame);
      EXPECT_TRUE(script.waitFinished());
    }
    EXPECT_TRUE(checked) << c.name << " was not shown";
  }
}

TEST(DialogKeyboard, EveryDialogHasADefaultButtonAndTabReachesEveryControl) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  forEveryDialog(*p.program->frame(), checkKeyboard);
  p.program->session().caseRecord.modified = false;
}

// The two fonts a user chooses for the case (Preferences, Change Fonts) at a large size: every
// dialog, those that show the case in them included, still shows its texts whole.
TEST(DialogKeyboard, EveryDialogShowsItsTextsWholeInLargeUserFonts) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  useLargeUserFonts(*p.program);
  forEveryDialog(*p.program->frame(), expectTextsWhole);
  p.program->session().caseRecord.modified = false;
}

// At 150 % and 200 % the dialogs' and the child windows' checks hold as well: this program runs
// them again at that scale.
TEST(DialogKeyboard, TheChecksHoldAtOneAndAHalfAndTwiceTheScale) {
  for (const char* scale : {"1.5", "2"}) {
    SCOPED_TRACE(scale);
    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", scale);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DialogKeyboard.*:WindowTexts.*:-DialogKeyboard.TheChecksHold*"});
    ASSERT_TRUE(again.waitForStarted(5000));
    const bool ended = again.waitForFinished(240000);
    const QString output = QString::fromLocal8Bit(again.readAll());
    if (!ended) again.kill();
    EXPECT_TRUE(ended) << "the checks at " << scale << " did not end";
    EXPECT_EQ(again.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
  }
}

}  // namespace
}  // namespace zorad::test

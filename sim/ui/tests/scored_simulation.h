// A simulation under the windows, driven by core calls as the student's windows would drive it:
// a patient with acute myocardial infarction on the sample knowledge base, a few scored batches
// and a change of the best hypothesis in between, so that the score history has two sections.
// Every modal window the flow opens on the way is answered with a click on its default button.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <map>

#include "app/session.h"
#include "case/menus.h"
#include "app/ui/main_frame.h"
#include "case/ui/differential_window.h"
#include "case/ui/patient_windows.h"
#include "sim/simulation_flow.h"
#include "sim/working_hypotheses.h"

namespace zorad::test {

// While it lives, every modal dialog is ended by a mouse click on its default button (sent
// through the application, as the window system sends it), or by the action given for its name;
// message texts and dialog names are kept in the order they showed. A dialog that is still open
// a while after its click did not take it: its name goes to ignored, and it is closed.
class AcceptModals {
public:
  AcceptModals() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
  }
  AcceptModals& on(const QString& name, std::function<void(QWidget*)> act) {
    actions_[name] = std::move(act);
    return *this;
  }
  QStringList messages;
  QStringList dialogs;
  QStringList ignored;

  static void clickWithMouse(QAbstractButton* b) {
    const QPointF at = QRectF(b->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QPointer<QAbstractButton> alive = b;
    QApplication::sendEvent(b, &down);
    if (alive) QApplication::sendEvent(b, &up);
  }

private:
  void tick() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (w == acted_.data()) {
      if (actedAt_.elapsed() > 3000) {
        ignored << w->objectName();
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(0);
        acted_ = nullptr;
      }
      return;
    }
    acted_ = w;
    actedAt_.start();
    QAbstractButton* press = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      messages << box->text();
      press = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
    } else {
      dialogs << w->objectName();
      if (auto a = actions_.find(w->objectName()); a != actions_.end()) {
        QTimer::singleShot(0, w, [w, act = a->second] { act(w); });
        return;
      }
      for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isDefault()) press = b;
    }
    if (press) {
      QTimer::singleShot(0, press, [press] { clickWithMouse(press); });
    } else {
      ignored << w->objectName() + " (no default button)";
      if (auto* d = qobject_cast<QDialog*>(w)) QTimer::singleShot(0, d, [d] { d->done(1); });
    }
  }
  QTimer timer_;
  QPointer<QWidget> acted_;
  QElapsedTimer actedAt_;
  std::map<QString, std::function<void(QWidget*)>> actions_;
};

inline std::int16_t codeOf(const Session& s, std::initializer_list<std::uint8_t> bytes) {
  std::uint8_t c[kCodeSize] = {};
  std::size_t i = 0;
  for (std::uint8_t b : bytes) c[i++] = b;
  return s.kb.findCode(c, kCodeSize);
}

// Starts the simulation on the simulation side and scores a few batches; false when the sample
// knowledge base no longer allows it.
inline bool startScoredSimulation(MainFrame& frame, std::uint32_t seed = 3) {
  Session& s = frame.session();
  AcceptModals accept;
  s.caseRecord.simulation = true;
  updateSideItem(s);
  const std::int16_t ami = codeOf(s, {0x7B, 1, 1}), chf = codeOf(s, {0x7B, 1, 2});
  if (ami < 0 || chf < 0) return false;
  s.random.reseed(seed);
  if (startSimulation(s, generationmode::chosen, s.kb.frameOfCode(ami)) != 1) return false;
  frame.changeMenuState(MenuState::simulation);
  if (!s.simulation.scoringActive) requestData(s, -1, {codeOf(s, {1, 10, 1, 1})});
  if (!s.simulation.scoringActive || addHypothesis(s, ami) != 1) return false;
  requestData(s, 0, {codeOf(s, {1, 10, 1, 1}), codeOf(s, {1, 10, 1, 3})});
  requestData(s, 0, {codeOf(s, {1, 11, 2})});
  if (addHypothesis(s, chf) != 1 || !makeBestHypothesis(s, 1)) return false;
  requestData(s, 0, {codeOf(s, {6, 12, 1})});
  requestData(s, 0, {codeOf(s, {1, 10, 2, 1})});
  if (!makeBestHypothesis(s, 1)) return false;
  requestData(s, 0, {codeOf(s, {11, 1})});
  s.caseRecord.modified = false;
  DifferentialWindow::showFor(frame);
  refreshPatientWindows(frame);
  frame.enableCommand(cmd::showScores, true);
  return accept.ignored.isEmpty();
}

}  // namespace zorad::test

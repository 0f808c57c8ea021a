#include "case/ui/explain_windows.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "case/explanations.h"
#include "case/ui/case_frame.h"
#include "inference/ui/font_mapping.h"
#include "case/case_context.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"
#include "inference/evidence_factor.h"

namespace zorad {

namespace {

QListWidget* fillingList(QWidget* w) {
  auto* list = new QListWidget(w);
  list->setObjectName("ExplainList");
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list);
  return list;
}

// Top left of the client area, 90 pixels narrower and 20 lower than it.
QRect explainGeometry(CaseFrame& frame) {
  const QSize area = frame.mdi()->viewport()->size();
  return QRect(0, 0, std::max(200, area.width() - 90), std::max(100, area.height() - 20));
}

EvidenceFactor evidenceFactorOf(CaseContext& s, std::int16_t frameCode, std::int16_t findingCode) {
  return findingEvidenceFactor(s, s.kb.frameOfCode(frameCode), findingCode);
}

// Evidence at a glance: the row ends with what the evidence does to the frame it names.
void showEvidenceFactor(QListWidgetItem* item, const EvidenceFactor& e) {
  if (!e.shown()) return;
  item->setText(item->text() + "   " + toQt(e.text));
  item->setToolTip(toQt(e.meaning));
}

}  // namespace

ExplainWindow::ExplainWindow(CaseFrame& frame) : frame_(frame) {
  setObjectName(wclass::explainFinding);
  setAttribute(Qt::WA_DeleteOnClose);
  list_ = fillingList(this);
  // A row naming a frame opens its disease profile.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const QByteArray key = item->data(Qt::UserRole).toByteArray();
    if (key.size() < 3 || static_cast<std::uint8_t>(key[0]) != kFrameCodeByte) return;
    const std::int16_t f = frame_.session().kb.findFrame(reinterpret_cast<const std::uint8_t*>(key.constData()));
    if (f >= 0) frame_.showDiseaseProfile(frame_.session().kb.frameCodeIndex(f));
  });
}

ExplainWindow* ExplainWindow::showFor(CaseFrame& frame, std::int16_t finding) {
  CaseContext& s = frame.session();
  if (frame.findMdiChild(wclass::explainFinding)) {
    s.messenger.showInfo(kCloseExplainWindow);
    return nullptr;
  }
  std::vector<ExplainLine> lines;
  {
    WaitCursor wait(s.messenger);
    if (!explainFinding(s, finding, lines)) return nullptr;
  }
  auto* w = new ExplainWindow(frame);
  const QFont normal = toQFont(fontFor(s.fonts, FontRole::patientRecord));
  const QFont emphasis = toQFont(fontFor(s.fonts, FontRole::patientRecordBold));
  const QFont third = toQFont(fontFor(s.fonts, FontRole::patientRecordBoldUnderlined));
  for (const ExplainLine& l : lines) {
    auto* item = new QListWidgetItem(toQt(l.text), w->list_);
    item->setFont(l.style == explainstyle::heading ? emphasis : l.style == explainstyle::disease ? third : normal);
    item->setData(Qt::UserRole, QByteArray(reinterpret_cast<const char*>(l.key), 3));
    if (l.evidenceFrom >= 0) showEvidenceFactor(item, findingEvidenceFactor(s, s.kb.findFrame(l.key), l.evidenceFrom));
  }
  frame.addChild(w, explainGeometry(frame), kExplainCaption);
  return w;
}

QString evidenceFactorText(CaseContext& s, std::int16_t frameCode, std::int16_t findingCode) {
  return toQt(evidenceFactorOf(s, frameCode, findingCode).text);
}

WhyWindow::WhyWindow(CaseFrame&) {
  setObjectName(wclass::explainDisease);
  setAttribute(Qt::WA_DeleteOnClose);
  list_ = fillingList(this);
}

WhyWindow* WhyWindow::showFor(CaseFrame& frame, std::int16_t frameCode) {
  CaseContext& s = frame.session();
  if (frame.findMdiChild(wclass::explainDisease)) {
    s.messenger.showInfo(kCloseWhyWindow);
    return nullptr;
  }
  std::vector<WhyRow> rows;
  {
    WaitCursor wait(s.messenger);
    rows = explainDiseaseRows(s, frameCode);
  }
  auto* w = new WhyWindow(frame);
  const QFont normal = toQFont(fontFor(s.fonts, FontRole::patientRecord));
  const QFont emphasis = toQFont(fontFor(s.fonts, FontRole::patientRecordBold));
  for (const WhyRow& r : rows) {
    auto* item = new QListWidgetItem(toQt(r.text), w->list_);
    item->setFont(r.emphasis ? emphasis : normal);
    // Evidence at a glance: what the finding does to the frame, as the frame's own arithmetic
    // applies it.
    showEvidenceFactor(item, evidenceFactorOf(s, frameCode, r.codeIndex));
  }
  frame.addChild(w, explainGeometry(frame), toQt(explainDiseaseCaption(s, frameCode)));
  return w;
}

}  // namespace zorad

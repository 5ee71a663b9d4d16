#include "app/schedule_binding.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <utility>

#include "core/routines.h"
#include "desktop/window_routines.h"
#include "schedule/capture_engine.h"
#include "schedule/intervals.h"

ScheduleBinding::ScheduleBinding(const ScheduleControls& controls, CaptureEngine& engine,
                                 QObject* parent)
    : QObject(parent), controls_(controls), engine_(engine) {
  connect(&engine_, &CaptureEngine::statusChanged, controls_.Frame4, &QGroupBox::setTitle);
  connect(&engine_, &CaptureEngine::progressChanged, controls_.ProgressBar1,
          [bar = controls_.ProgressBar1](int maximum, int value) { UpdateProgress(bar, maximum, value); });
  connect(&engine_, &CaptureEngine::switchChanged, controls_.PushButton4, &QPushButton::setText);
  connect(&engine_, &CaptureEngine::dimensionShown, this, [this](const QString& height, const QString& width) {
    controls_.lblHeight->setText(height);
    controls_.lblWidth->setText(width);
  });
  connect(controls_.PushButton4, &QPushButton::clicked, this, &ScheduleBinding::PushButton4_Click);
  connect(controls_.PushButton2, &QPushButton::clicked, this, &ScheduleBinding::PushButton2_Click);
}

void ScheduleBinding::PushButton4_Click() { engine_.toggleCapture(); }

void ScheduleBinding::PushButton2_Click() { engine_.takeTestShot(); }

void ScheduleBinding::fillIntervalList() {
  QTreeWidget* list = controls_.ListView2;
  list->setHeaderLabels({QString::fromUtf8(kIntervalHeader)});
  list->setColumnWidth(0, 400);
  for (const QString& text : IntervalTexts()) list->addTopLevelItem(new QTreeWidgetItem({text}));
  list->setCurrentItem(list->topLevelItem(engine_.intervalRow()));
  // Connected only now: selecting the stored row is not a click.
  connect(list, &QTreeWidget::itemSelectionChanged, this, &ScheduleBinding::onSelectionChanged);
  connect(list, &QTreeWidget::pressed, this, &ScheduleBinding::onPressed);
}

void ScheduleBinding::onSelectionChanged() {
  QTreeWidget* list = controls_.ListView2;
  // A list left with no selection keeps the previous interval: the last row comes back.
  if (list->selectedItems().isEmpty()) {
    const QSignalBlocker blocker(list);
    list->setCurrentItem(list->topLevelItem(engine_.intervalRow()));
    return;
  }
  ListView2_Click();
  // A mouse press changes the row before it reports itself: that press has had its click.
  // The mark lasts only for the event being handled.
  if (QGuiApplication::mouseButtons() == Qt::NoButton) return;
  pressHandled_ = true;
  QTimer::singleShot(0, this, [this] { pressHandled_ = false; });
}

void ScheduleBinding::onPressed() {
  // A press on the row already selected changes no selection, yet it is a click too.
  if (!std::exchange(pressHandled_, false)) ListView2_Click();
}

void ScheduleBinding::ListView2_Click() {
  const QList<QTreeWidgetItem*> selected = controls_.ListView2->selectedItems();
  if (selected.isEmpty()) return;
  engine_.selectInterval(controls_.ListView2->indexOfTopLevelItem(selected.first()));
}

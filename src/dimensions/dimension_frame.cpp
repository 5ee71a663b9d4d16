#include "dimensions/dimension_frame.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "core/error_report.h"
#include "core/settings.h"

using settings::Key;

DimensionFrame::DimensionFrame(const DimensionControls& controls, DimensionHost& host,
                               QObject* parent)
    : QObject(parent), controls_(controls), host_(host) {
  // Every user pick, by mouse or key, and also of the entry already shown: that entry may
  // not be the dimension in force (after custom mode). Filling and loading the list are no
  // picks; Load applies the stored entry itself.
  connect(controls_.combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  connect(controls_.optionDimension1, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) OptionDimension1_Click();
  });
  connect(controls_.optionDimension2, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) OptionDimension2_Click();
  });
  controls_.combo1->installEventFilter(this);
  controls_.combo1->view()->installEventFilter(this);
}

void DimensionFrame::Load() {
  FillPresetList();
  const Dimension stored{settings::GetSetting(Key::Height), settings::GetSetting(Key::Width)};
  host_.setDimension(stored, LoadCaption(host_.frame2Tag(), stored));
  if (settings::GetSetting(Key::PredefinedDimension) == QLatin1String("On")) {
    OptionDimension1_Click();
    controls_.optionDimension1->setChecked(true);
    // A dimension that is no list entry shows nothing and stays in force as it is.
    controls_.combo1->setCurrentIndex(controls_.combo1->findText(DimensionText(stored)));
    if (controls_.combo1->currentIndex() >= 0) Combo1_Click();
  } else {
    OptionDimension2_Click();
    controls_.optionDimension2->setChecked(true);
  }
}

void DimensionFrame::Combo1_Click() {
  ErrorTrap trap(QString::fromUtf8(kCombo1ClickLocation));
  trap.run([this] {
    const Dimension picked = ParsePreset(controls_.combo1->currentText());
    settings::SaveSetting(Key::Width, picked.width);
    settings::SaveSetting(Key::Height, picked.height);
    host_.setDimension(picked, PresetCaption(host_.frame2Tag(), picked));
  });
}

void DimensionFrame::OptionDimension1_Click() {
  settings::SaveSetting(Key::PredefinedDimension, QStringLiteral("On"));
  controls_.combo1->setEnabled(true);
  controls_.pushButton3->setEnabled(false);
}

void DimensionFrame::OptionDimension2_Click() {
  settings::SaveSetting(Key::PredefinedDimension, QStringLiteral("Off"));
  controls_.combo1->setEnabled(false);
  controls_.pushButton3->setEnabled(true);
}

bool DimensionFrame::eventFilter(QObject* watched, QEvent* event) {
  // The list only offers its entries: a typed character would jump to an entry that
  // starts with it, so it is eaten. Keys without text (arrows, Tab) still work.
  if (event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (!text.isEmpty() && text.front().isPrint()) return true;
  }
  return QObject::eventFilter(watched, event);
}

void DimensionFrame::FillPresetList() {
  controls_.combo1->clear();
  controls_.combo1->addItems(PresetDimensions());
  controls_.combo1->setCurrentIndex(-1);
}

#pragma once

#include <QObject>

#include "dimensions/dimension_host.h"

class QComboBox;
class QPushButton;
class QRadioButton;

// The controls of the main window's "Image Dimension" frame that this unit drives.
struct DimensionControls {
  QComboBox* combo1;
  QRadioButton* optionDimension1;
  QRadioButton* optionDimension2;
  QPushButton* pushButton3;
};

inline constexpr const char* kCombo1ClickLocation = "in Brindlemoor11/7/2013.Form1.Combo1_Click ";

// The preset list and the preset/custom mode. Wires the controls at construction: each
// user pick of a list entry (mouse or keyboard, the entry already shown included) runs
// Combo1_Click once, selecting an option button runs its handler, and characters typed
// into the list are discarded.
class DimensionFrame : public QObject {
  Q_OBJECT

 public:
  DimensionFrame(const DimensionControls& controls, DimensionHost& host, QObject* parent = nullptr);

  // The window's load steps for the frame: fill the list, put the stored dimension into
  // the tags and the caption, restore the mode. In preset mode a stored dimension that
  // is no list entry stays in force and the list shows no entry.
  void Load();

  // Applies the list's text as the dimension in force: settings, tags, caption.
  void Combo1_Click();
  // Preset mode: stores "On", enables the list, disables "Change Dimension".
  void OptionDimension1_Click();
  // Custom mode: stores "Off", disables the list, enables "Change Dimension".
  void OptionDimension2_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillPresetList();

  DimensionControls controls_;
  DimensionHost& host_;
};

#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Options...": retention, the free-space guard, capture hours and days, the time stamp and
// the name style, each off until chosen. OK checks every field (a field that is wrong is
// named in a message, and the dialog stays open) and stores them all; Cancel stores nothing.
class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OptionsDialog(QWidget* parent = nullptr);

  void accept() override;

 private:
  void load();
  void refuse(QLineEdit* field, const QString& text);

  QCheckBox* keepDays_;
  QLineEdit* keepDaysText_;
  QCheckBox* minFree_;
  QLineEdit* minFreeText_;
  QCheckBox* hours_;
  QLineEdit* fromText_;
  QLineEdit* toText_;
  QCheckBox* days_;
  QList<QCheckBox*> dayBoxes_;  // Monday first
  QCheckBox* timeStamp_;
  QRadioButton* regionalNames_;
  QRadioButton* sortableNames_;
};

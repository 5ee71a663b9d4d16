#pragma once

#include <QDialog>

#include "dimensions/dimension_host.h"

class QIcon;
class QLineEdit;

// The custom dimension dialog "Dimensions": a height box and a width box, OK and Cancel.
// It reads the stored dimension when it is made; OK stores a valid one in the settings
// and the main window; every way of closing it brings capture back through the host.
class Form2 : public QDialog {
  Q_OBJECT

 public:
  // With "HAND-M.CUR" beside the program the push buttons show the hand cursor.
  Form2(DimensionHost& host, const QIcon& icon, QWidget* parent = nullptr);

  // OK: refuses a box that holds no whole number from 1 to 20000 (the dialog stays open,
  // nothing is stored); otherwise stores the dimension, restores capture and closes.
  void PushButton1_Click();
  // Cancel: restores capture and closes; nothing is stored.
  void PushButton2_Click();

  // Escape and the window's close button act as Cancel.
  void reject() override;

 private:
  void Refuse(QLineEdit* box, const QString& name);

  DimensionHost& host_;
  QLineEdit* text1_;
  QLineEdit* text2_;
};

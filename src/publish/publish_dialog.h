#pragma once

#include <QDialog>

#include <atomic>
#include <memory>

#include "publish/publish_form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Publishing...": where shots go, what goes, how often, the password and key files and the
// after-shot command. OK checks the fields (a wrong one is named in a message and the dialog
// stays open) and stores them all; Cancel stores nothing. Test writes a small file at the
// destination typed and removes it, off the window's thread, and shows how it went.
class PublishDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PublishDialog(QWidget* parent = nullptr);
  // A test under way is told to stop and is not waited for.
  ~PublishDialog() override;

  void accept() override;

 private:
  PublishFields fields() const;
  void load(const PublishFields& fields);
  void test();
  void refuse(QLineEdit* field, const QString& text);

  QLineEdit* to_;
  QRadioButton* shots_;
  QRadioButton* latest_;
  QRadioButton* both_;
  QLineEdit* latestName_;
  QLineEdit* every_;
  QLineEdit* passwordFile_;
  QLineEdit* keyFile_;
  QLineEdit* command_;
  QPushButton* testButton_;
  QLabel* testResult_;
  // Shared with the test under way, which may outlive the dialog.
  std::shared_ptr<std::atomic<bool>> stopTest_;
};

#pragma once

#include <QDialog>

#include <atomic>
#include <memory>

#include "publish/publish_form.h"
#include "publish/publish_keyring.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Publishing...": where shots go, what goes, how often, the password, the password and key
// files and the after-shot command. OK checks the fields (a wrong one is named in a message and
// the dialog stays open) and stores them all, the password in the desktop's keyring for the
// destination's server and never in the settings; Cancel stores nothing. The dialog shows
// whether the keyring holds a password for the server typed, not the password, and Forget
// clears it on OK. Test writes a small file at the destination typed and removes it, off the
// window's thread, with the password publishing would use (the password file's, else the one
// typed, else the stored one), and shows how it went.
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
  // Asks the keyring about the server typed, when it is another than the one shown.
  void lookUpPassword();
  void showPasswordState();
  void storeAll(const PublishFields& typed);

  QLineEdit* to_;
  QRadioButton* shots_;
  QRadioButton* latest_;
  QRadioButton* both_;
  QLineEdit* latestName_;
  QLineEdit* every_;
  QLineEdit* password_;
  QPushButton* forget_;
  QLabel* passwordState_;
  QLineEdit* passwordFile_;
  QLineEdit* keyFile_;
  QLineEdit* command_;
  QPushButton* ok_;
  QPushButton* testButton_;
  QLabel* testResult_;
  // What the keyring holds for the server of `entry_`, once `keyringAnswered_`.
  QString entry_;
  bool lookedUp_ = false;
  bool keyringAnswered_ = false;
  KeyringAnswer keyring_;
  bool forgetting_ = false;   // Forget was pressed
  bool testWaiting_ = false;  // Test waits for the keyring's answer
  // Shared with the test under way, which may outlive the dialog.
  std::shared_ptr<std::atomic<bool>> stopTest_;
};

/*
 * A dialog that edits the publishing settings, with every widget placed at fixed coordinates. The
 * fields pass between the widgets and PublishFields through load and fields(). accept checks them,
 * hands the password to the keyring asynchronously, and only then stores the settings.
 * lookUpPassword maps the destination typed to its keyring entry and asks the keyring once for
 * each entry; the answer drives showPasswordState and can resume a Test that was waiting for it.
 * test runs CheckDestination through HandOver with its own copies of the inputs, plus a shared
 * stop flag that the destructor sets.
 */
#include "publish/publish_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/fonts.h"
#include "core/hand_over.h"
#include "core/routines.h"
#include "core/user_messages.h"
#include "desktop/place_widget.h"
#include "desktop/select_on_focus.h"
#include "desktop/window_routines.h"
#include "publish/destination_check.h"
#include "publish/publish_settings.h"

PublishDialog::PublishDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PublishDialog"));
  setWindowTitle(QStringLiteral("Publishing"));
  setFont(ArialBold(9));
  // The size is fixed because every widget below sits at absolute coordinates.
  setFixedSize(560, 500);

  place<QLabel>(this, "ToLabel", QRect(12, 12, 150, 22), QStringLiteral("Publish to:"));
  to_ = place<QLineEdit>(this, "ToText", QRect(170, 11, 378, 24));
  to_->setPlaceholderText(QStringLiteral("nothing; or sftp://user@host/shots/, file:///srv/shots/, ..."));

  place<QLabel>(this, "WhatLabel", QRect(12, 44, 150, 22), QStringLiteral("What goes:"));
  shots_ = place<QRadioButton>(this, "ShotsChoice", QRect(170, 44, 120, 22), QStringLiteral("Each shot"));
  latest_ = place<QRadioButton>(this, "LatestChoice", QRect(294, 44, 130, 22), QStringLiteral("Latest picture"));
  both_ = place<QRadioButton>(this, "BothChoice", QRect(428, 44, 120, 22), QStringLiteral("Both"));

  place<QLabel>(this, "LatestNameLabel", QRect(12, 76, 150, 22), QStringLiteral("Latest picture's name:"));
  latestName_ = place<QLineEdit>(this, "LatestNameText", QRect(170, 75, 200, 24));

  place<QLabel>(this, "EveryLabel", QRect(12, 108, 150, 22), QStringLiteral("Each shot at most every"));
  every_ = place<QLineEdit>(this, "EveryText", QRect(170, 107, 70, 24));
  place<QLabel>(this, "EveryUnit", QRect(248, 108, 300, 22), QStringLiteral("minutes (0: every shot)"));

  place<QLabel>(this, "PasswordLabel", QRect(12, 140, 150, 22), QStringLiteral("Password:"));
  password_ = place<QLineEdit>(this, "PasswordText", QRect(170, 139, 280, 24));
  password_->setEchoMode(QLineEdit::Password);
  forget_ = place<QPushButton>(this, "ForgetButton", QRect(458, 137, 90, 28), QStringLiteral("&Forget"));
  passwordState_ = place<QLabel>(this, "PasswordState", QRect(170, 166, 378, 36));
  passwordState_->setWordWrap(true);
  passwordState_->setTextFormat(Qt::PlainText);

  place<QLabel>(this, "PasswordFileLabel", QRect(12, 204, 150, 22), QStringLiteral("Password file:"));
  passwordFile_ = place<QLineEdit>(this, "PasswordFileText", QRect(170, 203, 378, 24));
  passwordFile_->setPlaceholderText(QStringLiteral("none; a file only you may read, holding the password"));

  place<QLabel>(this, "KeyFileLabel", QRect(12, 236, 150, 22), QStringLiteral("SFTP key file:"));
  keyFile_ = place<QLineEdit>(this, "KeyFileText", QRect(170, 235, 378, 24));
  keyFile_->setPlaceholderText(QStringLiteral("your usual key in ~/.ssh"));

  place<QLabel>(this, "CommandLabel", QRect(12, 268, 150, 22), QStringLiteral("After each shot run:"));
  command_ = place<QLineEdit>(this, "CommandText", QRect(170, 267, 378, 24));
  command_->setPlaceholderText(QStringLiteral("nothing; the shot's path is added at the end"));

  testButton_ = place<QPushButton>(this, "TestButton", QRect(12, 308, 90, 30), QStringLiteral("&Test"));
  testResult_ = place<QLabel>(this, "TestResult", QRect(110, 304, 438, 140));
  testResult_->setWordWrap(true);
  testResult_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  testResult_->setTextFormat(Qt::PlainText);

  ok_ = place<QPushButton>(this, "OkButton", QRect(360, 458, 90, 30), QStringLiteral("OK"));
  auto* cancel = place<QPushButton>(this, "CancelButton", QRect(458, 458, 90, 30), QStringLiteral("Cancel"));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &PublishDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &PublishDialog::reject);
  connect(testButton_, &QPushButton::clicked, this, &PublishDialog::test);
  // The keyring is asked when editing of the destination finishes, not on every keystroke.
  connect(to_, &QLineEdit::editingFinished, this, &PublishDialog::lookUpPassword);
  // Forget empties the field and marks the stored password for clearing; on OK, accept passes the
  // empty password to StoreKeyringPassword, which deletes the entry.
  connect(forget_, &QPushButton::clicked, this, [this] {
    forgetting_ = true;
    password_->clear();
    showPasswordState();
  });
  // Typing again cancels a pending Forget; textEdited comes only from the user's edits, so
  // Forget's own clear() does not undo it.
  connect(password_, &QLineEdit::textEdited, this, [this] {
    forgetting_ = false;
    showPasswordState();
  });
  for (QLineEdit* field : {to_, latestName_, every_, password_, passwordFile_, keyFile_, command_}) {
    SelectAllOnFocus(field);
  }

  // Loaded before lookUpPassword, which reads the destination from the fields.
  load(PublishFields::FromSettings());
  lookUpPassword();
  CenterForm(this);
}

PublishDialog::~PublishDialog() {
  // Only signals the test; the test holds its own share of the flag, so the flag outlives the
  // dialog.
  if (stopTest_) *stopTest_ = true;
}

void PublishDialog::load(const PublishFields& fields) {
  to_->setText(fields.to);
  // A stored choice other than the three leaves no button checked, and fields() then reads it back
  // as "Shots".
  shots_->setChecked(fields.what == QLatin1String("Shots"));
  latest_->setChecked(fields.what == QLatin1String("Latest"));
  both_->setChecked(fields.what == QLatin1String("Both"));
  latestName_->setText(fields.latestName);
  every_->setText(fields.every);
  passwordFile_->setText(fields.passwordFile);
  keyFile_->setText(fields.keyFile);
  command_->setText(fields.command);
}

PublishFields PublishDialog::fields() const {
  PublishFields fields;
  fields.to = to_->text();
  fields.what = latest_->isChecked() ? QStringLiteral("Latest") : both_->isChecked() ? QStringLiteral("Both")
                                                                                     : QStringLiteral("Shots");
  fields.latestName = latestName_->text();
  fields.every = every_->text();
  fields.passwordFile = passwordFile_->text();
  fields.keyFile = keyFile_->text();
  fields.command = command_->text();
  return fields;
}

void PublishDialog::accept() {
  const PublishFields typed = fields();
  // Refusals for LatestName, Every and To have fields of their own; any other goes to the command
  // field.
  if (const std::optional<PublishFields::Refusal> refusal = typed.check()) {
    QLineEdit* field = refusal->field == PublishFields::Field::To           ? to_
                       : refusal->field == PublishFields::Field::LatestName ? latestName_
                       : refusal->field == PublishFields::Field::Every      ? every_
                                                                            : command_;
    return refuse(field, refusal->text);
  }
  // While a keyring store is under way OK is disabled, and an accept arriving then is ignored.
  if (!ok_->isEnabled()) return;  // the keyring is storing the password
  // Brings entry_ and keyring_ up to date with the destination as typed, in case editingFinished
  // has not fired.
  lookUpPassword();
  const QString entry = KeyringEntry(typed.folder());
  // With a local folder, or with nothing typed and no Forget, the keyring is left alone and the
  // settings are stored at once.
  if (entry.isEmpty() || (password_->text().isEmpty() && !forgetting_)) return storeAll(typed);
  // The settings are stored once the keyring has the password, so that a refusal leaves
  // everything as it was.
  ok_->setEnabled(false);
  // `typed` is captured by value, so edits made while the keyring works do not change what is
  // stored.
  StoreKeyringPassword(entry, password_->text().toUtf8(), this, [this, typed](const QString& failure) {
    ok_->setEnabled(true);
    if (!failure.isEmpty()) {
      return refuse(password_, QStringLiteral("Password: the desktop's keyring did not keep it: %1. Unlock the "
                                              "keyring and press OK again, or clear the field and name a "
                                              "password file instead.")
                                   .arg(failure));
    }
    storeAll(typed);
  });
}

void PublishDialog::storeAll(const PublishFields& typed) {
  // QDialog::accept is called directly because the override above would check and store again.
  typed.store();
  QDialog::accept();
}

void PublishDialog::lookUpPassword() {
  const QString entry = KeyringEntry(fields().folder());
  if (lookedUp_ && entry == entry_) return;
  lookedUp_ = true;
  entry_ = entry;
  // The old answer is dropped first, so the label says it is looking and Forget stays disabled
  // until the reply arrives.
  keyringAnswered_ = false;
  keyring_ = {};
  forgetting_ = false;
  showPasswordState();
  if (entry.isEmpty()) return;
  ReadKeyringPassword(entry, this, [this, entry](const KeyringAnswer& answer) {
    // A reply for an entry that is no longer shown is ignored, since the destination may have
    // changed while the keyring worked.
    if (entry != entry_) return;
    keyring_ = answer;
    keyringAnswered_ = true;
    showPasswordState();
    // A Test pressed before the answer is run now, with the answer in hand.
    if (testWaiting_) {
      testWaiting_ = false;
      testButton_->setEnabled(true);
      test();
    }
  });
}

void PublishDialog::showPasswordState() {
  // No entry means a local folder or no destination; the password field is then disabled and
  // emptied.
  const bool server = !entry_.isEmpty();
  password_->setEnabled(server);
  if (!server) password_->clear();
  // Forget is offered only when the keyring holds a password and Forget has not been pressed
  // already.
  forget_->setEnabled(server && keyring_.password && !forgetting_);
  // The first case that holds decides the text: a failed read is shown before Forget or a typed
  // password.
  if (!server) {
    passwordState_->setText(QStringLiteral("A local folder takes no password."));
  } else if (!keyringAnswered_) {
    passwordState_->setText(QStringLiteral("Looking in the desktop's keyring..."));
  } else if (!keyring_.failure.isEmpty()) {
    passwordState_->setText(QStringLiteral("The desktop's keyring cannot be read: %1").arg(keyring_.failure));
  } else if (forgetting_) {
    passwordState_->setText(QStringLiteral("The stored password for %1 is cleared on OK.").arg(entry_));
  } else if (!password_->text().isEmpty()) {
    passwordState_->setText(QStringLiteral("Kept in the desktop's keyring for %1 on OK.").arg(entry_));
  } else if (keyring_.password) {
    passwordState_->setText(
        QStringLiteral("A password for %1 is stored in the desktop's keyring; type another to replace it.").arg(entry_));
  } else {
    passwordState_->setText(QStringLiteral("No password is stored for %1.").arg(entry_));
  }
}

void PublishDialog::test() {
  const PublishFields typed = fields();
  // Only a refusal of the destination stops a test; other fields do not matter to it.
  if (const std::optional<PublishFields::Refusal> refusal = typed.check();
      refusal && refusal->field == PublishFields::Field::To) {
    return refuse(to_, refusal->text);
  }
  // check() accepts an empty destination, which means publishing nothing, but a test needs one.
  if (typed.to.trimmed().isEmpty()) return refuse(to_, QStringLiteral("Publish to: type where to publish first."));
  lookUpPassword();
  // The keyring's password is used only when nothing is typed, Forget was not pressed and no
  // password file is named; with a password file CheckDestination reads that file instead.
  const bool stored = password_->text().isEmpty() && !forgetting_ && typed.passwordFile.trimmed().isEmpty();
  // The test waits for the keyring; the reply in lookUpPassword re-enables the button and calls
  // test again.
  if (stored && !entry_.isEmpty() && !keyringAnswered_) {
    testWaiting_ = true;
    testButton_->setEnabled(false);
    return testResult_->setText(QStringLiteral("Looking in the desktop's keyring..."));
  }
  // value_or gives an empty password when the keyring holds none or could not be read.
  const QByteArray password = stored ? keyring_.password.value_or(QByteArray()) : password_->text().toUtf8();
  testButton_->setEnabled(false);
  testResult_->setText(QStringLiteral("Testing %1 ...").arg(ShownUrl(typed.folder())));
  // Each test gets a new flag, which the destructor sets through stopTest_.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  stopTest_ = stop;
  // The test owns copies of what it needs, so that it may end after the dialog.
  HandOver(
      this,
      [folder = typed.folder(), passwordFile = typed.passwordFile.trimmed(), password,
       keyFile = typed.keyFile.trimmed(), stop] {
        return CheckDestination(folder, passwordFile, password, keyFile, *stop);
      },
      [this](const QString& result) {
        // The button disabled when the test began is enabled again for another try.
        testResult_->setText(result);
        testButton_->setEnabled(true);
      });
}

// The message names the field; focus and a full selection let the user type over it at once.
void PublishDialog::refuse(QLineEdit* field, const QString& text) {
  userMessages().message(text, UserMessages::Icon::None);
  field->setFocus();
  field->selectAll();
}

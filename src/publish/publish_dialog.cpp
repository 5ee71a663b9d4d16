#include "publish/publish_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/fonts.h"
#include "core/hand_over.h"
#include "core/place_widget.h"
#include "core/routines.h"
#include "core/select_on_focus.h"
#include "core/user_messages.h"
#include "publish/destination_check.h"
#include "publish/publish_settings.h"

PublishDialog::PublishDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PublishDialog"));
  setWindowTitle(QStringLiteral("Publishing"));
  setFont(ArialBold(9));
  setFixedSize(560, 436);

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

  place<QLabel>(this, "PasswordFileLabel", QRect(12, 140, 150, 22), QStringLiteral("Password file:"));
  passwordFile_ = place<QLineEdit>(this, "PasswordFileText", QRect(170, 139, 378, 24));
  passwordFile_->setPlaceholderText(QStringLiteral("none; a file only you may read, holding the password"));

  place<QLabel>(this, "KeyFileLabel", QRect(12, 172, 150, 22), QStringLiteral("SFTP key file:"));
  keyFile_ = place<QLineEdit>(this, "KeyFileText", QRect(170, 171, 378, 24));
  keyFile_->setPlaceholderText(QStringLiteral("your usual key in ~/.ssh"));

  place<QLabel>(this, "CommandLabel", QRect(12, 204, 150, 22), QStringLiteral("After each shot run:"));
  command_ = place<QLineEdit>(this, "CommandText", QRect(170, 203, 378, 24));
  command_->setPlaceholderText(QStringLiteral("nothing; the shot's path is added at the end"));

  testButton_ = place<QPushButton>(this, "TestButton", QRect(12, 244, 90, 30), QStringLiteral("&Test"));
  testResult_ = place<QLabel>(this, "TestResult", QRect(110, 240, 438, 140));
  testResult_->setWordWrap(true);
  testResult_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  testResult_->setTextFormat(Qt::PlainText);

  auto* ok = place<QPushButton>(this, "OkButton", QRect(360, 394, 90, 30), QStringLiteral("OK"));
  auto* cancel = place<QPushButton>(this, "CancelButton", QRect(458, 394, 90, 30), QStringLiteral("Cancel"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &PublishDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &PublishDialog::reject);
  connect(testButton_, &QPushButton::clicked, this, &PublishDialog::test);
  for (QLineEdit* field : {to_, latestName_, every_, passwordFile_, keyFile_, command_}) SelectAllOnFocus(field);

  load(PublishFields::FromSettings());
  CenterForm(this);
}

PublishDialog::~PublishDialog() {
  if (stopTest_) *stopTest_ = true;
}

void PublishDialog::load(const PublishFields& fields) {
  to_->setText(fields.to);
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
  if (const std::optional<PublishFields::Refusal> refusal = typed.check()) {
    QLineEdit* field = refusal->field == PublishFields::Field::To           ? to_
                       : refusal->field == PublishFields::Field::LatestName ? latestName_
                       : refusal->field == PublishFields::Field::Every      ? every_
                                                                            : command_;
    return refuse(field, refusal->text);
  }
  typed.store();
  QDialog::accept();
}

void PublishDialog::test() {
  const PublishFields typed = fields();
  if (const std::optional<PublishFields::Refusal> refusal = typed.check();
      refusal && refusal->field == PublishFields::Field::To) {
    return refuse(to_, refusal->text);
  }
  if (typed.to.trimmed().isEmpty()) return refuse(to_, QStringLiteral("Publish to: type where to publish first."));
  testButton_->setEnabled(false);
  testResult_->setText(QStringLiteral("Testing %1 ...").arg(ShownUrl(typed.folder())));
  auto stop = std::make_shared<std::atomic<bool>>(false);
  stopTest_ = stop;
  // The test owns copies of what it needs, so that it may end after the dialog.
  HandOver(
      this,
      [folder = typed.folder(), passwordFile = typed.passwordFile.trimmed(), keyFile = typed.keyFile.trimmed(), stop] {
        return CheckDestination(folder, passwordFile, keyFile, *stop);
      },
      [this](const QString& result) {
        testResult_->setText(result);
        testButton_->setEnabled(true);
      });
}

void PublishDialog::refuse(QLineEdit* field, const QString& text) {
  userMessages().message(text, UserMessages::Icon::None);
  field->setFocus();
  field->selectAll();
}

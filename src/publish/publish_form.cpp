/*
 * Moves the publishing settings between the settings store and the dialog's text fields, checks
 * them before they are stored, and derives the folder URL that publishing uses. check tests the
 * fields in their order on screen and returns only the first refusal. store trims every field
 * except the choice in `what`.
 */
#include "publish/publish_form.h"

#include "core/settings.h"
#include "core/settings_check.h"

using settings::Key;

namespace {

// Seven days: 7 × 24 × 60 = 10080 minutes.
constexpr int kMostMinutes = 10080;

// Digits only, so that a fraction or a sign is refused rather than rounded.
bool IsMinutes(const QString& text) {
  // At most five characters, so toInt below cannot overflow; "10081" passes the digit test but
  // fails the bound.
  if (text.isEmpty() || text.size() > 5) return false;
  for (const QChar c : text) {
    // "1.5", "-3" and "+3" are refused here instead of being read as numbers.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return text.toInt() <= kMostMinutes;
}

}  // namespace

PublishFields PublishFields::FromSettings() {
  PublishFields fields;
  fields.to = settings::GetSetting(Key::PublishTo);
  fields.what = settings::GetSetting(Key::PublishWhat);
  fields.latestName = settings::GetSetting(Key::PublishLatestName);
  fields.every = settings::GetSetting(Key::PublishEvery);
  fields.passwordFile = settings::GetSetting(Key::PublishPasswordFile);
  fields.keyFile = settings::GetSetting(Key::PublishKeyFile);
  fields.command = settings::GetSetting(Key::PublishCommand);
  return fields;
}

void PublishFields::store() const {
  settings::SaveSetting(Key::PublishTo, to.trimmed());
  settings::SaveSetting(Key::PublishWhat, what);
  settings::SaveSetting(Key::PublishLatestName, latestName.trimmed());
  settings::SaveSetting(Key::PublishEvery, every.trimmed());
  settings::SaveSetting(Key::PublishPasswordFile, passwordFile.trimmed());
  settings::SaveSetting(Key::PublishKeyFile, keyFile.trimmed());
  settings::SaveSetting(Key::PublishCommand, command.trimmed());
}

std::optional<PublishFields::Refusal> PublishFields::check() const {
  if (!settings::Accepts(Key::PublishTo, to.trimmed())) {
    return Refusal{Field::To, QStringLiteral("Publish to: type the URL of a folder, such as file:///srv/shots/, "
                                             "ftp://user@host/shots/, sftp://user@host/shots/ or "
                                             "https://host/dav/shots/, with no password in it (the password "
                                             "goes into the Password field); or nothing, to publish nothing.")};
  }
  if (!settings::Accepts(Key::PublishLatestName, latestName.trimmed())) {
    return Refusal{Field::LatestName,
                   QStringLiteral("Latest picture's name: type a file name, without \"/\", such as latest.jpg.")};
  }
  if (!IsMinutes(every.trimmed())) {
    return Refusal{Field::Every, QStringLiteral("Every: type a whole number of minutes from 0 (each shot) to %1.")
                                     .arg(kMostMinutes)};
  }
  if (!settings::Accepts(Key::PublishCommand, command.trimmed())) {
    return Refusal{Field::Command, QStringLiteral("After each shot run: the command line cannot be read; check "
                                                  "that each quote is closed.")};
  }
  return std::nullopt;
}

QUrl PublishFields::folder() const {
  // An empty destination gives an empty URL, which the keyring and the test read as no
  // destination.
  if (to.trimmed().isEmpty()) return {};
  QUrl url(to.trimmed());
  if (!url.path().endsWith(QLatin1Char('/'))) url.setPath(url.path() + QLatin1Char('/'));
  return url;
}

/*
 * Keeps the run's profile name in one file-level string, which UseProfile sets and CurrentProfile
 * and ProgramTitle read. IsProfileName checks a name against an anchored pattern.
 */
#include "core/profile.h"

#include <QRegularExpression>

namespace {

QString chosenProfile;

}  // namespace

bool IsProfileName(const QString& name) {
  static const QRegularExpression allowed(
      QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,64}")));
  return allowed.match(name).hasMatch();
}

void UseProfile(const QString& name) { chosenProfile = name; }

QString CurrentProfile() { return chosenProfile; }

QString ProgramTitle() {
  const QString title = QStringLiteral("Tarnwick");
  return chosenProfile.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, chosenProfile);
}

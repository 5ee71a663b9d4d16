/*
 * Builds, writes and removes the per-user XDG autostart entry that starts this executable with the
 * desktop. AutostartEntryPath and AutostartEntryText both read the current profile, so each
 * profile gets its own file and a --profile argument. EnableStartup writes that text to that path
 * and DisableStartup deletes the same path; a failure comes back as a StartupResult with a
 * readable reason.
 */
#include "desktop/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/product.h"
#include "core/profile.h"

namespace {

QString autostartFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/autostart");
}

// Quoting of one Exec argument: inside double quotes, ", `, $ and \ take a backslash.
// Then % is doubled (field codes), and last the string escapes of every desktop entry
// value apply, so each backslash is written twice.
QString execValue(const QString& executable) {
  // Example: /opt/a$b becomes /opt/a\$b, then "/opt/a\$b", and is written to the file as
  // "/opt/a\\$b"; a % in the path ends up as %%.
  QString quoted;
  for (const QChar c : executable) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted = u'"' + quoted + u'"';
  quoted.replace(u'%', QStringLiteral("%%"));
  QString value;
  // Newline, tab and carriage return become \n, \t and \r, so a path that holds them still fits on
  // the one Exec line.
  for (const QChar c : quoted) {
    switch (c.unicode()) {
      case u'\\': value += QStringLiteral("\\\\"); break;
      case u'\n': value += QStringLiteral("\\n"); break;
      case u'\t': value += QStringLiteral("\\t"); break;
      case u'\r': value += QStringLiteral("\\r"); break;
      default: value += c;
    }
  }
  return value;
}

StartupResult failure(const QString& reason) { return {false, reason}; }

}  // namespace

QString AutostartEntryPath(const QString& executable) {
  const QString profile = CurrentProfile();
  // Example: /usr/bin/tarnwick under the profile work gives autostart/tarnwick-work.desktop; with
  // no profile it gives tarnwick.desktop.
  return autostartFolder() + u'/' + QFileInfo(executable).fileName() +
         (profile.isEmpty() ? QString() : u'-' + profile) + QStringLiteral(".desktop");
}

QString AutostartEntryText(const QString& executable) {
  const QString profile = CurrentProfile();
  // A profile's name needs no quoting: it is letters, digits, "-" and "_".
  const QString arguments = profile.isEmpty() ? QString() : QStringLiteral(" --profile ") + profile;
  return QStringLiteral("[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=%1\n"
                        "Comment=Takes a webcam picture at a regular interval\n"
                        "Icon=%2\n"
                        "Exec=%3%4\n")
      .arg(ProgramTitle(), QLatin1String(kApplicationId), execValue(executable), arguments);
}

StartupResult EnableStartup(const QString& executable) {
  // An empty file name would give the entry the name ".desktop" and an Exec of an empty path, so
  // it is refused before anything is written.
  if (QFileInfo(executable).fileName().isEmpty()) {
    return failure(QStringLiteral("The program's own file is unknown."));
  }
  const QString folder = autostartFolder();
  if (!QDir().mkpath(folder)) {
    return failure(QStringLiteral("The folder \"%1\" cannot be created.").arg(folder));
  }
  const QString path = AutostartEntryPath(executable);
  // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed write
  // leaves any earlier entry as it was; the checks short-circuit, and errorString describes the
  // step that failed.
  QSaveFile entry(path);
  if (!entry.open(QIODevice::WriteOnly) || entry.write(AutostartEntryText(executable).toUtf8()) < 0 ||
      !entry.commit()) {
    return failure(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, entry.errorString()));
  }
  return {};
}

StartupResult DisableStartup(const QString& executable) {
  if (QFileInfo(executable).fileName().isEmpty()) {
    return failure(QStringLiteral("The program's own file is unknown."));
  }
  const QString path = AutostartEntryPath(executable);
  QFile entry(path);
  // QFileInfo::exists follows a link, so a link whose target is gone counts as missing; the
  // isSymLink test makes sure such a dangling link is still removed.
  if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) return {};
  if (!entry.remove()) {
    return failure(QStringLiteral("The file \"%1\" cannot be removed: %2").arg(path, entry.errorString()));
  }
  return {};
}

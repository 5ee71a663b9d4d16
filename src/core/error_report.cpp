/*
 * Builds and shows the application's error box and runs trapped statements. ErrorTrap::run calls
 * the statement and catches AppError (with its details) or any std::exception. It records the
 * failure, shows a box naming the location and the last statement number, and returns false
 * instead of rethrowing; exceptions of other types pass through.
 */
#include "core/error_report.h"

#include <exception>
#include <utility>

#include "core/user_messages.h"

AppError::AppError(const QString& description, QString details)
    : std::runtime_error(description.toStdString()), details_(std::move(details)) {}

QString AppError::description() const { return QString::fromStdString(what()); }

QString BuildErrorText(const QString& description, const QString& location, int lineNumber,
                       const QString& extraLines) {
  return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
         QString::number(lineNumber) + QStringLiteral("\r\r") +
         QStringLiteral("Please email screenshot of this message to ") +
         QString::fromUtf8(kSupportAddress) + extraLines;
}

void ShowErrorBox(const QString& description, const QString& location, int lineNumber,
                  const QString& extraLines, const QString& details) {
  // The extra lines go to errorBox as a separate argument rather than into the text built here.
  userMessages().errorBox(BuildErrorText(description, location, lineNumber), extraLines, details);
}

QString OutfileLine(const QString& outfile) { return QStringLiteral("\r\noutfile: ") + outfile; }

ErrorTrap::ErrorTrap(QString location, ExtraLines extraLines)
    : location_(std::move(location)), extraLines_(std::move(extraLines)) {}

bool ErrorTrap::run(int line, const std::function<void()>& statement) {
  line_ = line;
  // The number is stored before the statement runs and stays afterwards, so a later unnumbered
  // run() reports it too.
  return run(statement);
}

bool ErrorTrap::run(const std::function<void()>& statement) {
  QString description;
  QString details;
  try {
    statement();
    return true;
  } catch (const AppError& error) {
    description = error.description();
    details = error.details();
  } catch (const std::exception& error) {
    // Exceptions other than AppError give only their what() text and no details.
    description = QString::fromLocal8Bit(error.what());
  }
  failure_ = description;
  details_ = details;
  ShowErrorBox(description, location_, line_, extraLines_ ? extraLines_() : QString(), details);
  return false;
}

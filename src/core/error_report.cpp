#include "core/error_report.h"

#include <exception>
#include <utility>

#include "core/user_messages.h"

AppError::AppError(const QString& description) : std::runtime_error(description.toStdString()) {}

QString AppError::description() const { return QString::fromStdString(what()); }

QString BuildErrorText(const QString& description, const QString& location, int lineNumber,
                       const QString& extraLines) {
  return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
         QString::number(lineNumber) + QStringLiteral("\r\r") +
         QStringLiteral("Please email screenshot of this message to ") +
         QString::fromUtf8(kSupportAddress) + extraLines;
}

void ShowErrorBox(const QString& description, const QString& location, int lineNumber,
                  const QString& extraLines) {
  userMessages().errorBox(BuildErrorText(description, location, lineNumber), extraLines);
}

QString OutfileLine(const QString& outfile) { return QStringLiteral("\r\noutfile: ") + outfile; }

ErrorTrap::ErrorTrap(QString location, ExtraLines extraLines)
    : location_(std::move(location)), extraLines_(std::move(extraLines)) {}

bool ErrorTrap::run(int line, const std::function<void()>& statement) {
  line_ = line;
  return run(statement);
}

bool ErrorTrap::run(const std::function<void()>& statement) {
  QString description;
  try {
    statement();
    return true;
  } catch (const AppError& error) {
    description = error.description();
  } catch (const std::exception& error) {
    description = QString::fromLocal8Bit(error.what());
  }
  ShowErrorBox(description, location_, line_, extraLines_ ? extraLines_() : QString());
  return false;
}

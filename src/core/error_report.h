#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// A failure inside a trapping routine. The description heads the error box.
// `details` (the system's reason of a failed write, say) go under the box's text.
class AppError : public std::runtime_error {
 public:
  explicit AppError(const QString& description, QString details = {});
  QString description() const;
  QString details() const { return details_; }

 private:
  QString details_;
};

inline constexpr const char* kSupportAddress = "support@quorvan.example";

// The text of the "Application Error" box: description, CR LF, location, "at line ",
// the number, CR CR, the e-mail request, then the extra lines (each led by CR LF).
QString BuildErrorText(const QString& description, const QString& location, int lineNumber,
                       const QString& extraLines = {});

// Shows the error box, with `details` under its text.
void ShowErrorBox(const QString& description, const QString& location, int lineNumber,
                  const QString& extraLines = {}, const QString& details = {});

// "\r\noutfile: <path>", the extra line of the saving routines.
QString OutfileLine(const QString& outfile);

// A trapping routine: each numbered statement runs through run(); a failure is reported
// with the routine's location and the last number reached, and the routine goes on with
// its next statement.
class ErrorTrap {
 public:
  using ExtraLines = std::function<QString()>;

  explicit ErrorTrap(QString location, ExtraLines extraLines = {});

  // Runs the statement numbered `line`; returns false when it failed (and was reported).
  bool run(int line, const std::function<void()>& statement);
  // Runs an unnumbered statement, reported with the last number reached.
  bool run(const std::function<void()>& statement);

  int line() const { return line_; }
  // The description and the details of the last failure reported, "" before any.
  QString failure() const { return failure_; }
  QString details() const { return details_; }

 private:
  QString location_;
  ExtraLines extraLines_;
  int line_ = 0;
  QString failure_;
  QString details_;
};

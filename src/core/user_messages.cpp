#include "core/user_messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

class MessageBoxes : public UserMessages {
 public:
  void errorBox(const QString& text) override {
    QMessageBox::warning(nullptr, QStringLiteral("Application Error"), text);
  }
  void message(const QString& text, Icon icon) override {
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
  }
  QString chooseFolder(QWidget* owner, const QString& title, const QString& start) override {
    return QFileDialog::getExistingDirectory(owner, title, start);
  }
  QString chooseSaveFile(QWidget* owner, const QString& title, const QString& start,
                         const QString& filter) override {
    return QFileDialog::getSaveFileName(owner, title, start, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  }
};

MessageBoxes realBoxes;
UserMessages* installed = nullptr;

}  // namespace

UserMessages& userMessages() { return installed ? *installed : realBoxes; }

void setUserMessages(UserMessages* messages) { installed = messages; }

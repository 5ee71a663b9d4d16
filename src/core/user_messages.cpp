#include "core/user_messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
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
  QString askText(QWidget* owner, const QString& title, const QString& label,
                  const QString& start) override {
    bool answered = false;
    const QString text =
        QInputDialog::getText(owner, title, label, QLineEdit::Normal, start, &answered);
    return answered ? text : QString();
  }
};

MessageBoxes realBoxes;
UserMessages* installed = nullptr;

}  // namespace

UserMessages& userMessages() { return installed ? *installed : realBoxes; }

void setUserMessages(UserMessages* messages) { installed = messages; }

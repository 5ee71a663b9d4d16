#include "core/user_messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QSet>
#include <QThread>

#include "core/hand_over.h"


namespace {

// Boxes only tell; none waits for its OK, so a box never holds capture. A box whose title
// and text are already on the screen is not shown a second time.
class MessageBoxes : public UserMessages {
 public:
  void errorBox(const QString& text, const QString& extraLines, const QString& details) override {
    show(QMessageBox::Warning, QStringLiteral("Application Error"), text, extraLines, details);
  }
  void message(const QString& text, Icon icon, const QString& details) override {
    show(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
         QApplication::applicationName(), text, {}, details);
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

  QString chooseSaveFile(QWidget* owner, const QString& title, const QString& start,
                         const QString& filter) override {
    return QFileDialog::getSaveFileName(owner, title, start, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  }

  bool askYesNo(QWidget* owner, const QString& question) override {
    return QMessageBox::question(owner, QApplication::applicationName(), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  }

 private:
  void show(QMessageBox::Icon icon, const QString& title, const QString& text,
            const QString& extraLines, const QString& details) {
    const QString key = title + QLatin1Char('\n') + text;
    if (open_.contains(key)) return;
    open_.insert(key);
    auto* box = new QMessageBox(icon, title, text + extraLines, QMessageBox::Ok);
    box->setInformativeText(details);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, [this, key] { open_.remove(key); });
    box->show();
  }

  QSet<QString> open_;
};

MessageBoxes realBoxes;
UserMessages* installed = nullptr;

UserMessages& inUse() { return installed ? *installed : realBoxes; }

// Hands each box to the thread of the application object, where the boxes live.
class ToMainThread : public UserMessages {
 public:
  void errorBox(const QString& text, const QString& extraLines, const QString& details) override {
    post([text, extraLines, details] { inUse().errorBox(text, extraLines, details); });
  }
  void message(const QString& text, Icon icon, const QString& details) override {
    post([text, icon, details] { inUse().message(text, icon, details); });
  }

 private:
  template <typename Call>
  static void post(Call call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), hand_over::Crossing(std::move(call)),
                              Qt::QueuedConnection);
  }
};

ToMainThread toMainThread;

}  // namespace

QString WithDetails(const QString& text, const QString& details) {
  return details.isEmpty() ? text : text + QStringLiteral(" (") + details + QLatin1Char(')');
}

QString UserMessages::chooseFolder(QWidget*, const QString&, const QString&) { return {}; }

QString UserMessages::askText(QWidget*, const QString&, const QString&, const QString&) { return {}; }

QString UserMessages::chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) { return {}; }

bool UserMessages::askYesNo(QWidget*, const QString&) { return false; }

UserMessages& userMessages() {
  const QCoreApplication* application = QCoreApplication::instance();
  if (application && QThread::currentThread() != application->thread()) return toMainThread;
  return inUse();
}

void setUserMessages(UserMessages* messages) { installed = messages; }

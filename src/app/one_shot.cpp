#include "app/one_shot.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#include "capture/camera.h"
#include "core/routines.h"
#include "core/user_messages.h"
#include "output/save_all.h"

namespace {

// Keeps what the shot would have shown in boxes, to say it in one line.
class CollectedMessages : public UserMessages {
 public:
  void errorBox(const QString& text, const QString& extraLines, const QString& details) override {
    add(WithDetails(text + extraLines, details));
  }
  void message(const QString& text, Icon, const QString& details) override {
    add(WithDetails(text, details));
  }

  QStringList texts;

 private:
  void add(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texts << text.simplified();
  }
};

void PrintLine(FILE* stream, const QString& text) {
  std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int RunShot(std::unique_ptr<Camera> camera, const QString& output) {
  ShotOptions options = ShotOptionsFromSettings();
  if (IsDirectory(output)) {
    options.folder = output;
  } else if (!output.isEmpty()) {
    options.outputFile = QFileInfo(output).absoluteFilePath();
    options.folder = QFileInfo(options.outputFile).path();
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix == QLatin1String("bmp")) options.jpeg = false;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) options.jpeg = true;
  }
  CollectedMessages messages;
  setUserMessages(&messages);
  const QString path = SaveAll(*camera, options).path;
  setUserMessages(nullptr);

  // Each message carries its details: the camera's reason (that it is busy, say) among them.
  const QStringList& said = messages.texts;
  if (path.isEmpty()) {
    PrintLine(stderr, QStringLiteral("tarnwick: no shot written: ") + said.join(QLatin1Char(' ')));
    return 1;
  }
  // A shot that was written despite a problem (say, a size that does not convert) says so.
  if (!said.isEmpty()) PrintLine(stderr, QStringLiteral("tarnwick: ") + said.join(QLatin1Char(' ')));
  PrintLine(stdout, path);
  return 0;
}

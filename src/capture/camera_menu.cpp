/*
 * A Camera menu rebuilt each time it opens. It is built first from the cameras last listed, then
 * again when a lookup run off the window's thread hands back a fresh list. Every choice shares one
 * action group, so one entry is checked at a time. A choice saves the Camera setting and emits
 * cameraChosen. The address entry asks for a network camera or a video file instead. The
 * destructor waits for a lookup that is still running.
 */
#include "capture/camera_menu.h"

#include <QActionGroup>
#include <QUrl>

#include "capture/camera_input.h"
#include "core/mnemonics.h"
#include "core/settings.h"
#include "core/user_messages.h"

CameraMenu::CameraMenu(QWidget* parent)
    : QMenu(tr("&Camera"), parent), choices_(new QActionGroup(this)) {
  setObjectName(QStringLiteral("CameraMenu"));
  connect(this, &QMenu::aboutToShow, this, &CameraMenu::lookForCameras);
}

CameraMenu::~CameraMenu() {
  // The lookup ends by itself after one probe of the devices.
  lookup_.wait();
}

void CameraMenu::lookForCameras() {
  // The menu shows at once, with the previous list or "Looking for cameras..." until the first
  // list arrives.
  rebuild();
  // One lookup at a time: a menu opened while one runs keeps the old list until that lookup
  // rebuilds it.
  if (lookup_.running()) return;
  lookup_ = HandOver(this, [] { return ListCameras(); }, [this](QList<CameraEntry> found) {
    cameras_ = std::move(found);
    listed_ = true;
    rebuild();
  });
}

void CameraMenu::rebuild() {
  clear();
  addAction(tr("&Preview"), this, &CameraMenu::previewWanted);
  addSeparator();
  const QString current = settings::GetSetting(settings::Key::Camera);
  // "", "test" and addresses never appear among the listed devices, so they count as found without
  // them.
  bool found = current.isEmpty() || current == QLatin1String("test") || IsCameraAddress(current);
  if (!listed_) {
    addAction(tr("Looking for cameras..."))->setEnabled(false);
  } else if (cameras_.isEmpty()) {
    addAction(tr("No camera found"))->setEnabled(false);
  }
  for (qsizetype i = 0; i < cameras_.size(); ++i) {
    const CameraEntry& camera = cameras_[i];
    // "" is the first camera found; a stored display name finds its camera too.
    const bool chosen =
        current == camera.value || current == camera.name || (current.isEmpty() && i == 0);
    addChoice(PlainMenuText(camera.name), camera.value, chosen);
    found = found || chosen;
  }
  // A stored camera missing from the list is shown checked but disabled, and only once a listing
  // has come back.
  if (listed_ && !found) {
    addChoice(tr("%1 (not connected)").arg(PlainMenuText(current)), current, true)->setEnabled(false);
  }
  addChoice(tr("&Test picture"), QStringLiteral("test"), current == QLatin1String("test"));
  addSeparator();
  QAction* address = addAction(tr("&Network camera or video file..."));
  address->setCheckable(true);
  address->setChecked(IsCameraAddress(current));
  address->setActionGroup(choices_);
  connect(address, &QAction::triggered, this, &CameraMenu::askForAddress);
  // The cameras take the letters the fixed entries leave.
  AssignMnemonics(actions());
}

QAction* CameraMenu::addChoice(const QString& text, const QString& camera, bool checked) {
  QAction* action = addAction(text);
  action->setCheckable(true);
  action->setChecked(checked);
  action->setActionGroup(choices_);
  connect(action, &QAction::triggered, this, [this, camera] { choose(camera); });
  return action;
}

void CameraMenu::choose(const QString& camera) {
  settings::SaveSetting(settings::Key::Camera, camera);
  emit cameraChosen(camera);
}

void CameraMenu::askForAddress() {
  const QString current = settings::GetSetting(settings::Key::Camera);
  QString answer =
      userMessages()
          .askText(parentWidget(), tr("Network camera or video file"),
                   tr("Address of a network camera (rtsp://, http://, https://) or a video "
                      "file (file:// or its full path):"),
                   IsCameraAddress(current) ? current : QString())
          .trimmed();
  if (answer.startsWith(QLatin1Char('/'))) {
    answer = QUrl::fromLocalFile(answer).toString(QUrl::FullyEncoded);
  }
  if (IsCameraAddress(answer)) {
    choose(answer);
    return;
  }
  // An empty answer leaves without a message.
  if (!answer.isEmpty()) {
    userMessages().message(
        tr("\"%1\" is not an address of a network camera or a video file.").arg(answer),
        UserMessages::Icon::Warning);
  }
  // The choice stays as it was; the menu shows it again when it next opens.
}

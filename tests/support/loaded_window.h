#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

#include "app/form1.h"
#include "core/settings.h"
#include "support/fake_camera.h"
#include "support/test_env.h"

// The main window after its load, as the program starts it: its boxes recorded from before it
// exists, over the settings given here and any the test stored before. Make a TestEnvironment
// first.
class LoadedWindow {
 public:
  using Settings = QList<QPair<settings::Key, QString>>;

  explicit LoadedWindow(const Settings& stored = {}, std::unique_ptr<Camera> camera = std::make_unique<FakeCamera>())
      : form(afterStoring(stored, std::move(camera))) {
    form.Form_Load();
  }

  RecordingMessages boxes;
  Form1 form;

 private:
  // Stored before the window is made, as an earlier run leaves them.
  static std::unique_ptr<Camera> afterStoring(const Settings& stored, std::unique_ptr<Camera> camera) {
    for (const auto& [key, value] : stored) settings::SaveSetting(key, value);
    return camera;
  }
};

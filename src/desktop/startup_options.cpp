/*
 * Keeps the start-with-desktop box (Check3) in step with the autostart entry, and both boxes in
 * step with the stored settings. Both handlers are wired to toggled, so they also run when code
 * calls setChecked. Check3_Click ignores such changes while loading_ reports true or puttingBack_
 * is set. When the entry cannot be changed, Check3 is put back and the restored state is stored.
 */
#include "desktop/startup_options.h"

#include <QCheckBox>

#include "core/settings.h"
#include "core/user_messages.h"
#include "desktop/autostart.h"

using settings::Key;

StartupOptions::StartupOptions(QCheckBox* check3, QCheckBox* check8, std::function<bool()> loading,
                               QString executable, QObject* parent)
    : QObject(parent),
      check3_(check3),
      check8_(check8),
      loading_(std::move(loading)),
      executable_(std::move(executable)) {
  connect(check3_, &QCheckBox::toggled, this, &StartupOptions::Check3_Click);
  connect(check8_, &QCheckBox::toggled, this, &StartupOptions::Check8_Click);
}

bool StartupOptions::LoadStoredValues() {
  const QString on = QStringLiteral("On");
  // Only the exact text "On" ticks a box; anything else, an empty setting included, leaves it
  // clear.
  check3_->setChecked(settings::GetSetting(Key::WindowsStartup) == on);
  check8_->setChecked(settings::GetSetting(Key::Minimized) == on);
  return check8_->isChecked();
}

void StartupOptions::Check3_Click() {
  if (loading_() || puttingBack_) return;
  const bool ticked = check3_->isChecked();
  // The entry changes first: when that fails, the box goes back and nothing else changes.
  const StartupResult result = ticked ? EnableStartup(executable_) : DisableStartup(executable_);
  if (!result.ok) {
    const QString failure =
        ticked ? QStringLiteral("Tarnwick cannot be set to start with the desktop.")
               : QStringLiteral("Tarnwick cannot stop starting with the desktop.");
    userMessages().message(failure + QStringLiteral("\n\n") + result.reason,
                           UserMessages::Icon::Warning);
    putCheck3Back(!ticked);
    return;
  }
  // Unticking also unticks Check8, which stores "Minimized" = "Off".
  if (!ticked) check8_->setChecked(false);
  // Check8 is only offered while the program starts with the desktop.
  check8_->setVisible(ticked);
  settings::SaveSetting(Key::WindowsStartup, ticked ? QStringLiteral("On") : QStringLiteral("Off"));
}

void StartupOptions::Check8_Click() {
  settings::SaveSetting(Key::Minimized, check8_->isChecked() ? QStringLiteral("On") : QStringLiteral("Off"));
}

void StartupOptions::putCheck3Back(bool ticked) {
  // setChecked emits toggled at once, reaching Check3_Click while the flag is still set, so the
  // revert is not taken for the user's change and does not touch the entry again.
  puttingBack_ = true;
  check3_->setChecked(ticked);
  puttingBack_ = false;
  settings::SaveSetting(Key::WindowsStartup, ticked ? QStringLiteral("On") : QStringLiteral("Off"));
}

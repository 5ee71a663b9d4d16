/*
 * Converts both stored dimensions under an ErrorTrap as statement 100 and discards the values, so
 * the only effect is an error box when one fails to convert.
 */
#include "capture/web_cam.h"

#include "capture/to_int32.h"
#include "core/error_report.h"
#include "core/settings.h"

void StartWebCam() {
  ErrorTrap trap(QStringLiteral("in Brindlemoor11/7/2013.modCam.StartWebCam "));
  trap.run(100, [] {
    ToInt32(settings::GetSetting(settings::Key::Width));
    ToInt32(settings::GetSetting(settings::Key::Height));
  });
}

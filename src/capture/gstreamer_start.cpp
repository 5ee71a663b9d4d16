/*
 * Runs gst_init_check once under std::call_once and keeps its failure text, so every later call
 * returns that same reason, or "" after a success.
 */
#include "capture/gstreamer_start.h"

#include <gst/gst.h>

#include <mutex>

QString StartGStreamer() {
  static std::once_flag once;
  static QString failure;
  std::call_once(once, [] {
    GError* error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error)) return;
    failure =
        QStringLiteral("GStreamer cannot start: %1")
            .arg(error ? QString::fromUtf8(error->message) : QStringLiteral("unknown reason"));
    g_clear_error(&error);
  });
  return failure;
}

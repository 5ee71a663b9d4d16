/*
 * Finds, per film format, the first GStreamer element chain whose elements are all installed, and
 * answers the name and extension questions for the two formats.
 */
#include "timelapse/film_format.h"

#include <gst/gst.h>

#include <algorithm>

namespace {

// The factory lookup needs GStreamer initialised; a found factory is a reference that is dropped
// again at once.
bool Installed(const char* element) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  GstElementFactory* factory = gst_element_factory_find(element);
  if (!factory) return false;
  gst_object_unref(factory);
  return true;
}

// The first chain whose elements are all installed.
QList<QByteArray> FirstInstalled(const QList<QList<QByteArray>>& chains) {
  for (const QList<QByteArray>& chain : chains) {
    // A chain counts only when every element is present; if vp9enc is missing the vp8enc chain is
    // tried next, and when no chain is complete the list is empty.
    if (std::all_of(chain.cbegin(), chain.cend(),
                    [](const QByteArray& element) { return Installed(element.constData()); })) {
      return chain;
    }
  }
  return {};
}

}  // namespace

QList<FilmFormat> InstalledFilmFormats() {
  QList<FilmFormat> formats;
  for (FilmFormat format : {FilmFormat::WebM, FilmFormat::Mp4}) {
    if (!FilmElements(format).isEmpty()) formats.append(format);
  }
  return formats;
}

QString FilmFormatName(FilmFormat format) {
  // Any value other than WebM is taken as MP4.
  return format == FilmFormat::WebM ? QStringLiteral("WebM") : QStringLiteral("MP4");
}

QString FilmExtension(FilmFormat format) {
  return format == FilmFormat::WebM ? QStringLiteral(".webm") : QStringLiteral(".mp4");
}

std::optional<FilmFormat> FilmFormatOfPath(const QString& path) {
  for (FilmFormat format : {FilmFormat::WebM, FilmFormat::Mp4}) {
    if (path.endsWith(FilmExtension(format), Qt::CaseInsensitive)) return format;
  }
  return std::nullopt;
}

QList<QByteArray> FilmElements(FilmFormat format) {
  if (format == FilmFormat::WebM) {
    return FirstInstalled({{"vp9enc", "webmmux"}, {"vp8enc", "webmmux"}});
  }
  return FirstInstalled({{"x264enc", "mp4mux"}, {"openh264enc", "h264parse", "mp4mux"}});
}

/*
 * Translates between GStreamer caps and CameraMode values. ModesFromCaps walks each structure of
 * the caps, keeps the raw video and JPEG ones, and takes the largest width, height and frame rate
 * that each field allows, whether it holds one value, a range or a list. CapsForMode goes the
 * other way, building caps that fix a format and size and leave the frame rate open.
 */
#include "capture/mode_caps.h"

#include <gst/gst.h>

#include <algorithm>

namespace {

// The largest whole number a field allows: a number, a range or a list of them.
int LargestInt(const GValue* value) {
  // A missing field, or one of another type, counts as 0; for a width or height, that drops the
  // mode.
  if (!value) return 0;
  if (G_VALUE_HOLDS_INT(value)) return g_value_get_int(value);
  if (GST_VALUE_HOLDS_INT_RANGE(value)) return gst_value_get_int_range_max(value);
  if (GST_VALUE_HOLDS_LIST(value)) {
    int largest = 0;
    for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
      // Nested lists are handled through the recursion; an empty list gives 0.
      largest = std::max(largest, LargestInt(gst_value_list_get_value(value, i)));
    }
    return largest;
  }
  return 0;
}

double FractionValue(const GValue* value) {
  const int denominator = gst_value_get_fraction_denominator(value);
  // A zero denominator yields 0 rather than a division by zero; 30000/1001, for example, gives
  // about 29.97.
  return denominator ? double(gst_value_get_fraction_numerator(value)) / denominator : 0;
}

double LargestRate(const GValue* value) {
  if (!value) return 0;
  if (GST_VALUE_HOLDS_FRACTION(value)) return FractionValue(value);
  if (GST_VALUE_HOLDS_FRACTION_RANGE(value)) {
    return FractionValue(gst_value_get_fraction_range_max(value));
  }
  if (GST_VALUE_HOLDS_LIST(value)) {
    double largest = 0;
    for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
      largest = std::max(largest, LargestRate(gst_value_list_get_value(value, i)));
    }
    return largest;
  }
  return 0;
}

}  // namespace

QList<CameraMode> ModesFromCaps(const GstCaps* caps) {
  QList<CameraMode> modes;
  // ANY caps name no concrete mode, so they give an empty list, just as null caps do.
  if (!caps || gst_caps_is_any(caps)) return modes;
  for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
    const GstStructure* structure = gst_caps_get_structure(caps, i);
    CameraMode mode;
    if (gst_structure_has_name(structure, "video/x-raw")) {
      mode.format = CameraMode::Format::Raw;
    } else if (gst_structure_has_name(structure, "image/jpeg")) {
      mode.format = CameraMode::Format::Jpeg;
    } else {
      continue;
    }
    mode.width = LargestInt(gst_structure_get_value(structure, "width"));
    mode.height = LargestInt(gst_structure_get_value(structure, "height"));
    mode.maxFps = LargestRate(gst_structure_get_value(structure, "framerate"));
    // For example, a width range of 160 to 1280 with a height list of 480 and 720 gives a mode of
    // 1280 by 720.
    if (mode.width > 0 && mode.height > 0) modes.append(mode);
  }
  return modes;
}

GstRef<GstCaps> CapsForMode(const std::optional<CameraMode>& mode) {
  // With no mode, the caps accept either format at any size.
  if (!mode) return GstRef<GstCaps>(gst_caps_from_string("video/x-raw; image/jpeg"));
  const char* name = mode->format == CameraMode::Format::Raw ? "video/x-raw" : "image/jpeg";
  return GstRef<GstCaps>(gst_caps_new_simple(name, "width", G_TYPE_INT, mode->width, "height",
                                             G_TYPE_INT, mode->height, nullptr));
}

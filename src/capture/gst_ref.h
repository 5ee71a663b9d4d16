#pragma once

#include <gst/gst.h>

#include <memory>

// Gives one GStreamer reference back: objects (elements, bins, buses, pads, devices,
// monitors) through gst_object_unref, the mini objects through their own unref.
template <typename T>
struct GstUnref {
  void operator()(T* object) const { gst_object_unref(object); }
};
template <>
struct GstUnref<GstCaps> {
  void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
template <>
struct GstUnref<GstSample> {
  void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};
template <>
struct GstUnref<GstMessage> {
  void operator()(GstMessage* message) const { gst_message_unref(message); }
};
template <>
struct GstUnref<GstBuffer> {
  void operator()(GstBuffer* buffer) const { gst_buffer_unref(buffer); }
};

// Owns one reference. Every reference the program takes lives in one of these, so that no
// path of a shot (an early return, a failure, a release) can keep a pipeline alive.
template <typename T>
using GstRef = std::unique_ptr<T, GstUnref<T>>;

// Takes a newly made object whose reference is still floating (a new element), so that the
// holder owns it outright.
template <typename T>
GstRef<T> AdoptFloating(T* object) {
  if (object) gst_object_ref_sink(object);
  return GstRef<T>(object);
}

/*
 * Defines two GObject types: a device whose create_element builds its source bin from a stored
 * launch description, and a provider whose probe turns each FakeDevice from listDevices into such
 * a device. RegisterFakeDeviceProvider must run before any probe, since it sets the function that
 * probe calls. Each type is registered the first time its type function runs.
 */
#include "support/fake_device_provider.h"

namespace {

// Called anew on each probe, so the devices listed can change from one probe to the next.
QList<FakeDevice> (*listDevices)() = nullptr;

// The parent struct comes first, so a GstDevice pointer can be cast to this one; launch is owned
// and freed in FinalizeDevice.
struct FakeGstDevice {
  GstDevice parent;
  gchar* launch;
};
struct FakeGstDeviceClass {
  GstDeviceClass parent;
};

struct FakeProvider {
  GstDeviceProvider parent;
};
struct FakeProviderClass {
  GstDeviceProviderClass parent;
};

GType FakeGstDeviceType();

GstElement* CreateElement(GstDevice* device, const gchar* name) {
  GstElement* element = gst_parse_bin_from_description(
      reinterpret_cast<FakeGstDevice*>(device)->launch, TRUE, nullptr);
  if (element && name) gst_object_set_name(GST_OBJECT(element), name);
  return element;
}

void FinalizeDevice(GObject* object) {
  g_free(reinterpret_cast<FakeGstDevice*>(object)->launch);
  // Chains to the parent class's finalize, so GstDevice frees its own state after launch.
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void InitDeviceClass(gpointer klass, gpointer) {
  GST_DEVICE_CLASS(klass)->create_element = CreateElement;
  G_OBJECT_CLASS(klass)->finalize = FinalizeDevice;
}

GType FakeGstDeviceType() {
  // A function-local static registers the type on the first call only, and C++ makes that start-up
  // safe across threads.
  static const GType type = g_type_register_static_simple(
      GST_TYPE_DEVICE, "TarnwickFakeDevice", sizeof(FakeGstDeviceClass), InitDeviceClass,
      sizeof(FakeGstDevice), nullptr, GTypeFlags(0));
  return type;
}

GList* Probe(GstDeviceProvider*) {
  GList* devices = nullptr;
  for (const FakeDevice& fake : listDevices()) {
    GstCaps* caps = gst_caps_from_string(fake.caps.toUtf8().constData());
    GstStructure* properties = gst_structure_new_empty("properties");
    // An empty path leaves no device.path field at all.
    if (!fake.path.isEmpty()) {
      gst_structure_set(properties, "device.path", G_TYPE_STRING, fake.path.toUtf8().constData(),
                        nullptr);
    }
    auto* device = static_cast<FakeGstDevice*>(g_object_new(
        FakeGstDeviceType(), "display-name", fake.name.toUtf8().constData(), "device-class",
        "Video/Source", "caps", caps, "properties", properties, nullptr));
    device->launch = g_strdup(fake.launch.toUtf8().constData());
    gst_caps_unref(caps);
    gst_structure_free(properties);
    // ref_sink turns the new object's floating reference into one the list holds.
    devices = g_list_append(devices, gst_object_ref_sink(device));
  }
  return devices;
}

void InitProviderClass(gpointer klass, gpointer) {
  // The monitor gets its devices only through this probe.
  GST_DEVICE_PROVIDER_CLASS(klass)->probe = Probe;
  gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Fake cameras",
                                                "Source/Video", "Cameras for tests", "Tarnwick");
}

GType FakeProviderType() {
  static const GType type = g_type_register_static_simple(
      GST_TYPE_DEVICE_PROVIDER, "TarnwickFakeProvider", sizeof(FakeProviderClass),
      InitProviderClass, sizeof(FakeProvider), nullptr, GTypeFlags(0));
  return type;
}

}  // namespace

gboolean RegisterFakeDeviceProvider(GstPlugin* plugin, QList<FakeDevice> (*devices)()) {
  // A later call replaces the list function for every probe in the process.
  listDevices = devices;
  return gst_device_provider_register(plugin, "tarnwickfakecameras", GST_RANK_PRIMARY,
                                      FakeProviderType());
}

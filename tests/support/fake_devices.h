#pragma once

#include <QList>

#include "support/fake_device_provider.h"

// The devices the monitor of this process lists from now on, in this order (GStreamer
// starts if it has not).
void SetFakeDevices(const QList<FakeDevice>& devices);

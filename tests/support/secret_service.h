#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A private D-Bus session bus (dbus-daemon) with a Secret Service on it (gnome-keyring-daemon,
// its login keyring made and unlocked with an empty password) for tests, in folders of its own,
// so that the user's keyring is never touched. While it lives, DBUS_SESSION_BUS_ADDRESS names
// its bus. The fixture ends both by their process ids; both also end by themselves after five
// minutes, even when the test dies. A process's connection to the session bus is made once and
// kept (GLib's), so a test process uses one fixture: what runs without a keyring runs first.
class SecretService {
 public:
  SecretService();
  ~SecretService();
  SecretService(const SecretService&) = delete;
  SecretService& operator=(const SecretService&) = delete;

  // Why it cannot run here (a package missing); "" when it can.
  static QString missing();

  // Starts the bus; "" or why it did not start.
  QString startBus();
  // Starts the keyring on the bus unless it runs; "" or why it did not start.
  QString startKeyring();
  // Locks the login keyring, as the desktop does when the screen is locked; "" or why not.
  QString lock();

 private:
  QTemporaryDir root_;
  QByteArray address_;
  QByteArray savedAddress_;
  std::unique_ptr<QProcess> bus_;
  std::unique_ptr<QProcess> keyring_;
};

// No session bus for the life of the object: DBUS_SESSION_BUS_ADDRESS names a socket that is
// not there, so that nothing reaches the user's own bus or starts one.
class NoSessionBus {
 public:
  NoSessionBus();
  ~NoSessionBus();
  NoSessionBus(const NoSessionBus&) = delete;
  NoSessionBus& operator=(const NoSessionBus&) = delete;

 private:
  QTemporaryDir root_;
  QByteArray saved_;
};

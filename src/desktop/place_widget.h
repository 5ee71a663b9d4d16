#pragma once

#include <QLatin1String>
#include <QRect>
#include <QWidget>

#include <utility>

// A control of a window's design: made with `args`, named (tests find it by its name) and
// put at `rect` in `parent`.
template <typename Widget, typename... Args>
Widget* place(QWidget* parent, const char* name, const QRect& rect, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)..., parent);
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(rect);
  return widget;
}

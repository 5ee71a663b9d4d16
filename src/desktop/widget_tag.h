#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

// A control's "Tag": free text that travels with the control. The dimension labels and the
// dimension frame keep theirs as the "Tag" property.
inline QString Tag(const QWidget* widget) { return widget->property("Tag").toString(); }
inline void SetTag(QWidget* widget, const QString& text) { widget->setProperty("Tag", text); }

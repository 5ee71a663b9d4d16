#pragma once

#include <QCursor>
#include <QList>
#include <QString>

#include <optional>

#include "core/routines.h"

class QWidget;

// The optional looks from files found by FindOptionalFile: the skin "x/o.cjs" and the
// hand cursor "HAND-M.CUR".

// When the skin is a regular file: the button-face colours, then the file's text as the
// form's style sheet. Without the file the form keeps its design look. A skin file that
// cannot be read keeps the colours and gets no style sheet (a warning goes to stderr).
void ApplySkin(QWidget* form, const QString& skinFile = FindOptionalFile(QStringLiteral("x/o.cjs")));

// The cursor in the file, with the hotspot the file gives; none when the file is missing
// or holds no picture.
std::optional<QCursor> LoadHandCursor(const QString& cursorFile = FindOptionalFile(QStringLiteral("HAND-M.CUR")));

// Over the buttons the window's cursor becomes `hand`; over the window itself and the
// arrow widgets it goes back to the arrow. The busy cursor (Qt::WaitCursor) is never
// replaced. Lives as long as the window.
void InstallHandCursor(QWidget* window, const QList<QWidget*>& buttons,
                       const QList<QWidget*>& arrowWidgets, const QCursor& hand);

/*
 * Builds the custom dimension dialog and fills its two boxes with the stored height and width as
 * text. OK checks both boxes with CustomDimensionValue before anything is stored. Only then does
 * it save width and height, hand the dimension and its dialog caption to the host, restore capture
 * and accept. Cancel, Escape and the close button all go through PushButton2_Click, so capture is
 * restored on every way the dialog closes.
 */
#include "dimensions/form2.h"

#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

#include "core/error_report.h"
#include "core/fonts.h"
#include "core/routines.h"
#include "core/settings.h"
#include "core/twips.h"
#include "core/user_messages.h"
#include "desktop/select_on_focus.h"
#include "desktop/theming.h"
#include "desktop/window_routines.h"

using settings::Key;

namespace {

constexpr const char* kOkLocation = "in Brindlemoor11/7/2013.Form3.PushButton1_Click ";
constexpr const char* kCancelLocation = "in Brindlemoor11/7/2013.Form3.PushButton2_Click ";

// Each box sits inside its own titled group box, so the box's rectangle is relative to the frame
// and the same one serves both height and width.
QLineEdit* AddBox(QWidget* dialog, const char* frameName, const QString& caption,
                  const QRect& frameRect, const char* boxName) {
  auto* frame = new QGroupBox(caption, dialog);
  frame->setObjectName(QString::fromLatin1(frameName));
  frame->setGeometry(frameRect);
  auto* box = new QLineEdit(frame);
  box->setObjectName(QString::fromLatin1(boxName));
  box->setGeometry(TwipsRect(240, 270, 3375, 375));
  return box;
}

QPushButton* AddButton(QWidget* dialog, const char* name, const QString& caption,
                       const QRect& rect) {
  auto* button = new QPushButton(caption, dialog);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(rect);
  button->setFont(ArialBold(11.25));
  return button;
}

}  // namespace

Form2::Form2(DimensionHost& host, const QIcon& icon, QWidget* parent)
    : QDialog(parent), host_(host) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Dimensions"));
  setFont(ArialBold(9));
  // The size comes from a twips rectangle at the origin, and fixing it keeps the laid-out frames
  // and buttons from being stretched.
  setFixedSize(TwipsRect(0, 0, 8040, 1560).size());

  text1_ = AddBox(this, "Frame1", QStringLiteral("Height"), TwipsRect(120, 120, 3840, 800), "Text1");
  text2_ = AddBox(this, "Frame2", QStringLiteral("Width"), TwipsRect(4080, 120, 3840, 800), "Text2");
  auto* ok = AddButton(this, "PushButton1", QStringLiteral("OK"), TwipsRect(120, 1050, 3855, 405));
  auto* cancel =
      AddButton(this, "PushButton2", QStringLiteral("Cancel"), TwipsRect(4080, 1050, 3855, 405));
  // Tab runs height, width, OK, Cancel; with select-all on focus, typing into a box that was
  // tabbed into replaces its value.
  setTabOrder(text1_, text2_);
  setTabOrder(text2_, ok);
  setTabOrder(ok, cancel);
  text1_->setFocus();
  SelectAllOnFocus(text1_);
  SelectAllOnFocus(text2_);
  connect(ok, &QPushButton::clicked, this, &Form2::PushButton1_Click);
  connect(cancel, &QPushButton::clicked, this, &Form2::PushButton2_Click);

  ApplyButtonFaceColors(this);
  setWindowIcon(icon);
  CenterForm(this);
  if (const std::optional<QCursor> hand = LoadHandCursor()) {
    InstallHandCursor(this, {ok, cancel}, {text1_->parentWidget(), text2_->parentWidget()}, *hand);
  }
  // The stored values are shown unchecked, so an out-of-range stored value appears here and is
  // only refused when OK is pressed.
  text1_->setText(settings::GetSetting(Key::Height));
  text2_->setText(settings::GetSetting(Key::Width));
}

void Form2::PushButton1_Click() {
  // Height is checked first; when it is refused, the width box is not looked at, so only one
  // message appears.
  const std::optional<int> height = CustomDimensionValue(text1_->text());
  if (!height) {
    Refuse(text1_, QStringLiteral("Height"));
    return;
  }
  const std::optional<int> width = CustomDimensionValue(text2_->text());
  if (!width) {
    Refuse(text2_, QStringLiteral("Width"));
    return;
  }
  // The numbers are written back as text, so a typed " 320 " is stored as "320".
  const Dimension typed{QString::number(*height), QString::number(*width)};
  ErrorTrap trap(QString::fromUtf8(kOkLocation));
  trap.run(100, [&] { settings::SaveSetting(Key::Width, typed.width); });
  trap.run(102, [&] { settings::SaveSetting(Key::Height, typed.height); });
  trap.run([&] { host_.setDimension(typed, DialogCaption(host_.frame2Tag(), typed)); });
  // Capture comes back only after the new dimension is stored and shown.
  trap.run(108, [&] { host_.restoreCapture(); });
  // accept rather than reject, so the reject override and its second restoreCapture do not run.
  trap.run(114, [&] { accept(); });
}

void Form2::PushButton2_Click() {
  ErrorTrap trap(QString::fromUtf8(kCancelLocation));
  trap.run(100, [&] { host_.restoreCapture(); });
  // The base class's reject is named explicitly, because the override would call PushButton2_Click
  // again.
  trap.run([&] { QDialog::reject(); });
}

void Form2::reject() { PushButton2_Click(); }

// The caller returns right after this, so the dialog stays open with the bad text selected for
// retyping.
void Form2::Refuse(QLineEdit* box, const QString& name) {
  userMessages().message(name + QStringLiteral(" must be a whole number from 1 to 20000."),
                         UserMessages::Icon::None);
  box->setFocus();
  box->selectAll();
}

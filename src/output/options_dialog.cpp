/*
 * Edits the stored options for retention, the free-space guard, capture hours, capture weekdays,
 * the time stamp and the file name style. The constructor places the widgets at fixed pixel
 * rectangles, load fills them from the settings, and Enables ties each row's fields to its check
 * box. accept checks the ticked rows in screen order and stops at the first bad one with a
 * message. Only when every check passes are all seven settings written; rows left unticked store 0
 * or empty text. Cancel stores nothing.
 */
#include "output/options_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

#include "core/day_times.h"
#include "core/fonts.h"
#include "core/routines.h"
#include "core/settings.h"
#include "core/user_messages.h"
#include "core/wall_clock.h"
#include "desktop/place_widget.h"
#include "desktop/select_on_focus.h"
#include "desktop/window_routines.h"
#include "output/shot_name.h"

using settings::Key;

namespace {

// The upper limits accept checks and names in its messages.
constexpr int kMostDays = 3650;
constexpr int kMostMB = 1000000;
// Shown in the box while the guard is off, so ticking it offers a value; it is stored only if OK
// is pressed with the box ticked.
constexpr const char* kDefaultMinFreeMB = "500";

// Digits only, so that a fraction, a sign or an exponent is refused before the number is read.
std::optional<int> WholeNumber(const QString& text, int smallest, int largest) {
  const QString digits = text.trimmed();
  // Nine digits at most keeps the number below 2,147,483,647 before toInt; ten could overflow.
  if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
  for (const QChar c : digits) {
    // "+5", "-1", "1e3" and "2.5" are refused here; "007" passes and reads as 7.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  const int number = digits.toInt();
  // "0" days is refused by the smallest of 1, and 3651 by the largest.
  if (number < smallest || number > largest) return std::nullopt;
  return number;
}

// A check box that switches the fields of its row on and off.
void Enables(QCheckBox* box, const QList<QWidget*>& fields) {
  const auto apply = [fields](bool on) {
    for (QWidget* field : fields) field->setEnabled(on);
  };
  // The lambda holds its own copy of the field list.
  QObject::connect(box, &QCheckBox::toggled, box, apply);
  // Applied once now because toggled fires only on a change, which is why load must run first.
  apply(box->isChecked());
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OptionsDialog"));
  setWindowTitle(QStringLiteral("Options"));
  setFont(ArialBold(9));
  setFixedSize(500, 316);

  keepDays_ = place<QCheckBox>(this, "KeepDaysCheck", QRect(12, 12, 210, 22), QStringLiteral("Delete shots older than"));
  keepDaysText_ = place<QLineEdit>(this, "KeepDaysText", QRect(230, 11, 70, 24));
  place<QLabel>(this, "KeepDaysUnit", QRect(308, 12, 180, 22), QStringLiteral("days (1 to 3650)"));

  minFree_ = place<QCheckBox>(this, "MinFreeCheck", QRect(12, 44, 210, 22), QStringLiteral("Save no shot when less than"));
  minFreeText_ = place<QLineEdit>(this, "MinFreeText", QRect(230, 43, 70, 24));
  place<QLabel>(this, "MinFreeUnit", QRect(308, 44, 180, 22), QStringLiteral("MB is free"));

  hours_ = place<QCheckBox>(this, "HoursCheck", QRect(12, 76, 210, 22), QStringLiteral("Capture only between"));
  fromText_ = place<QLineEdit>(this, "FromText", QRect(230, 75, 70, 24));
  place<QLabel>(this, "HoursAnd", QRect(308, 76, 30, 22), QStringLiteral("and"));
  toText_ = place<QLineEdit>(this, "ToText", QRect(340, 75, 70, 24));
  for (QLineEdit* time : {fromText_, toText_}) time->setPlaceholderText(QStringLiteral("HH:MM"));

  days_ = place<QCheckBox>(this, "DaysCheck", QRect(12, 108, 210, 22), QStringLiteral("Capture only on"));
  // Day 1 starts at x 32 and each next day is 66 pixels further, so day 7 ends at x 490 inside the
  // 500-pixel dialog.
  for (int day = 1; day <= 7; ++day) {
    const QByteArray name = "Day" + WeekdayName(day).toLatin1();
    dayBoxes_ << place<QCheckBox>(this, name.constData(), QRect(32 + (day - 1) * 66, 136, 62, 22), WeekdayName(day));
  }

  timeStamp_ = place<QCheckBox>(this, "TimeStampCheck", QRect(12, 172, 476, 22),
                                QStringLiteral("Write the date and time into each shot"));

  // Each style shown with the name a shot taken now would get.
  const QDateTime now = SystemTime();
  place<QLabel>(this, "NamesLabel", QRect(12, 204, 90, 22), QStringLiteral("File names:"));
  regionalNames_ = place<QRadioButton>(this, "RegionalNames", QRect(104, 204, 384, 22),
                                       QStringLiteral("Regional: ") + ShotBaseName(now, QLocale()) + QStringLiteral(".JPG"));
  sortableNames_ = place<QRadioButton>(this, "SortableNames", QRect(104, 228, 384, 22),
                                       QStringLiteral("Sortable: ") + SortableShotBaseName(now) + QStringLiteral(".JPG"));

  auto* ok = place<QPushButton>(this, "OkButton", QRect(300, 272, 90, 30), QStringLiteral("OK"));
  auto* cancel = place<QPushButton>(this, "CancelButton", QRect(398, 272, 90, 30), QStringLiteral("Cancel"));
  // As the default button, OK also answers Enter typed in a field.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &OptionsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &OptionsDialog::reject);
  for (QLineEdit* field : {keepDaysText_, minFreeText_, fromText_, toText_}) SelectAllOnFocus(field);

  // load comes before Enables, so each row's fields start enabled or disabled as stored.
  load();
  Enables(keepDays_, {keepDaysText_});
  Enables(minFree_, {minFreeText_});
  Enables(hours_, {fromText_, toText_});
  Enables(days_, {dayBoxes_.begin(), dayBoxes_.end()});
  CenterForm(this);
}

void OptionsDialog::load() {
  const int keepDays = settings::GetIntSetting(Key::KeepDays);
  // Zero or below means off, and the box is then left empty.
  keepDays_->setChecked(keepDays > 0);
  if (keepDays > 0) keepDaysText_->setText(QString::number(keepDays));

  const int minFreeMB = settings::GetIntSetting(Key::MinFreeMB);
  minFree_->setChecked(minFreeMB > 0);
  minFreeText_->setText(minFreeMB > 0 ? QString::number(minFreeMB) : QString::fromLatin1(kDefaultMinFreeMB));

  const std::optional<QTime> from = settings::GetTimeSetting(Key::CaptureFrom);
  const std::optional<QTime> to = settings::GetTimeSetting(Key::CaptureTo);
  // The row is ticked only when both times are stored, though a single stored time still fills its
  // box.
  hours_->setChecked(from && to);
  if (from) fromText_->setText(TimeOfDayText(*from));
  if (to) toText_->setText(TimeOfDayText(*to));

  const QList<int> days = settings::GetWeekdaysSetting(Key::CaptureDays);
  days_->setChecked(!days.isEmpty());
  // An empty stored list means off, and every day is then ticked, so ticking the row starts from
  // all days.
  for (int day = 1; day <= 7; ++day) dayBoxes_[day - 1]->setChecked(days.isEmpty() || days.contains(day));

  timeStamp_->setChecked(settings::GetSetting(Key::TimeStamp) == QLatin1String("On"));
  // Any value other than "Sortable", the empty one included, selects regional names.
  const bool sortable = settings::GetSetting(Key::NameStyle) == QLatin1String("Sortable");
  sortableNames_->setChecked(sortable);
  regionalNames_->setChecked(!sortable);
}

// Each ticked row is checked in screen order, and a refusal returns before anything is saved.
void OptionsDialog::accept() {
  std::optional<int> keepDays;
  if (keepDays_->isChecked()) {
    keepDays = WholeNumber(keepDaysText_->text(), 1, kMostDays);
    if (!keepDays) {
      return refuse(keepDaysText_, QStringLiteral("Delete shots older than: type a whole number of days "
                                                  "from 1 to %1.").arg(kMostDays));
    }
  }
  std::optional<int> minFreeMB;
  if (minFree_->isChecked()) {
    minFreeMB = WholeNumber(minFreeText_->text(), 1, kMostMB);
    if (!minFreeMB) {
      return refuse(minFreeText_, QStringLiteral("Save no shot when less than: type a whole number of MB "
                                                 "from 1 to %1.").arg(kMostMB));
    }
  }
  std::optional<QTime> from;
  std::optional<QTime> to;
  if (hours_->isChecked()) {
    from = ParseTimeOfDay(fromText_->text());
    if (!from) {
      return refuse(fromText_, QStringLiteral("Capture only between: type the first time of day as HH:MM "
                                              "(24-hour clock), for example 07:30."));
    }
    to = ParseTimeOfDay(toText_->text());
    if (!to) {
      return refuse(toText_, QStringLiteral("Capture only between: type the second time of day as HH:MM "
                                            "(24-hour clock), for example 19:00."));
    }
    // Equal times are refused; different times may run past midnight, as the message's own example
    // shows.
    if (*from == *to) {
      return refuse(toText_, QStringLiteral("Capture only between: the two times must differ (22:00 and "
                                            "06:00 spans the night)."));
    }
  }
  // Days are gathered from 1 to 7, so the stored list is in order.
  QList<int> days;
  if (days_->isChecked()) {
    for (int day = 1; day <= 7; ++day) {
      if (dayBoxes_[day - 1]->isChecked()) days << day;
    }
    // There is no text field to focus here, so only the message is shown and the dialog stays
    // open.
    if (days.isEmpty()) {
      userMessages().message(QStringLiteral("Capture only on: tick at least one day."), UserMessages::Icon::None);
      return;
    }
  }

  // An unticked row stores 0 or empty text, which load reads back as off.
  settings::SaveSetting(Key::KeepDays, QString::number(keepDays.value_or(0)));
  settings::SaveSetting(Key::MinFreeMB, QString::number(minFreeMB.value_or(0)));
  settings::SaveSetting(Key::CaptureFrom, from ? TimeOfDayText(*from) : QString());
  settings::SaveSetting(Key::CaptureTo, to ? TimeOfDayText(*to) : QString());
  settings::SaveSetting(Key::CaptureDays, WeekdaysText(days));
  settings::SaveSetting(Key::TimeStamp, timeStamp_->isChecked() ? QStringLiteral("On") : QStringLiteral("Off"));
  settings::SaveSetting(Key::NameStyle,
                        sortableNames_->isChecked() ? QStringLiteral("Sortable") : QStringLiteral("Regional"));
  // The dialog closes only after every setting is written.
  QDialog::accept();
}

// Focus and the selected text put the user straight back on the value to retype.
void OptionsDialog::refuse(QLineEdit* field, const QString& text) {
  userMessages().message(text, UserMessages::Icon::None);
  field->setFocus();
  field->selectAll();
}

/*
 * Gathers a time-lapse request in a non-modal dialog and makes the film without blocking the
 * window. The constructor builds the form and hands ListShots to HandOver; when the list arrives,
 * ShowShots fills the summary and the range editors and enables OK. SuggestOutput, FormatChanged
 * and Browse keep the output name in step with the chosen shots and format until the user types or
 * picks a name (outputTyped_). accept checks the fields in the form's order, saves the publishing
 * choice and calls StartFilm. StartFilm parents a FilmJob and its progress window to the dialog's
 * parent, where FilmBeingMade and StopFilms look for them.
 */
#include "timelapse/timelapse_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <memory>

#include "core/hand_over.h"
#include "core/routines.h"
#include "core/settings.h"
#include "core/user_messages.h"
#include "publish/publish_settings.h"
#include "publish/publisher.h"
#include "timelapse/film_job.h"

namespace {

// Used by the range editors, the summary and the refusal messages, so all of them show times
// alike.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Time left is extrapolated from the pace so far: 10 of 40 shots in 20000 ms gives 20000 × 30 / 10
// = 60000 ms, rounded up to 60 whole seconds. It is left out at 0 shots, where there is no pace
// and the division would be by zero, and at the end.
QString ProgressText(int done, int total, qint64 elapsedMs) {
  QString text = QStringLiteral("Shot %1 of %2").arg(done).arg(total);
  if (done > 0 && done < total) {
    const qint64 leftMs = elapsedMs * (total - done) / done;
    text += QStringLiteral(", about %1 left").arg(FormatSeconds(int((leftMs + 999) / 1000)));
  }
  return text;
}

// Makes the film with a progress window (shots done of all, time left, Cancel) and shows
// the report when it ends; a complete film goes to `publisher` unless that is null. The
// window's thread goes on meanwhile.
void StartFilm(QWidget* owner, const FilmRequest& request, Publisher* publisher) {
  // The job is a direct child of owner, which is where FilmBeingMade and StopFilms look for it.
  auto* job = new FilmJob(request, owner);
  auto* window = new QProgressDialog(owner);
  window->setObjectName(QStringLiteral("TimelapseProgress"));
  window->setWindowTitle(QStringLiteral("Making the Time-lapse Video"));
  window->setWindowModality(Qt::NonModal);
  // Without these two settings, reaching the maximum would reset or hide the window before the job
  // reports finished. The window is deleted in the finished handler instead.
  window->setAutoReset(false);
  window->setAutoClose(false);
  // Shown at once rather than after the usual delay.
  window->setMinimumDuration(0);
  window->setRange(0, int(request.shots.size()));
  window->setLabelText(ProgressText(0, int(request.shots.size()), 0));
  // Shared, so the progress lambda holds the same started timer.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(job, &FilmJob::progress, window, [window, clock](int done, int total) {
    window->setValue(done);
    window->setLabelText(ProgressText(done, total, clock->elapsed()));
  });
  // Cancel only asks the job to stop; the window goes away when finished arrives with the
  // Cancelled outcome.
  QObject::connect(window, &QProgressDialog::canceled, job, &FilmJob::cancel);
  QObject::connect(job, &FilmJob::finished, job,
                   [job, window, publisher = QPointer<Publisher>(publisher)](const FilmResult& result) {
    // deleteLater, because this runs inside the job's own signal.
    window->deleteLater();
    job->deleteLater();
    // Whoever pressed Cancel knows.
    if (result.outcome == FilmResult::Outcome::Cancelled) return;
    const bool complete = result.outcome == FilmResult::Outcome::Complete;
    QString report = FilmReport(result);
    // Only a complete film is handed to the publisher; a failure is shown with a warning icon.
    if (complete && publisher) {
      publisher->publishFilm(result.output);
      report += QStringLiteral(" It is published next, after the shots that wait; the status bar tells how "
                               "publishing goes.");
    }
    userMessages().message(report, complete ? UserMessages::Icon::None : UserMessages::Icon::Warning);
  });
  window->show();
  // Started after every connection is made, so no progress or finished signal is missed.
  job->start();
}

}  // namespace

// The range editors start disabled and OK stays off until the listing arrives. The publish box is
// disabled and unticked when there is no destination; otherwise it starts from the saved
// PublishFilms choice.
TimelapseDialog::TimelapseDialog(const QString& saveFolder, Publisher& publisher, QWidget* parent)
    : QDialog(parent), folder_(saveFolder), publisher_(publisher) {
  setObjectName(QStringLiteral("TimelapseDialog"));
  setWindowTitle(QStringLiteral("Make Time-lapse Video"));

  summary_ = new QLabel(QStringLiteral("Looking for shots in %1 ...").arg(folder_));
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setWordWrap(true);
  allShots_ = new QRadioButton(QStringLiteral("All"));
  allShots_->setObjectName(QStringLiteral("allShots"));
  allShots_->setChecked(true);
  someShots_ = new QRadioButton(QStringLiteral("From"));
  someShots_->setObjectName(QStringLiteral("someShots"));
  from_ = new QDateTimeEdit;
  from_->setObjectName(QStringLiteral("fromTime"));
  to_ = new QDateTimeEdit;
  to_->setObjectName(QStringLiteral("toTime"));
  for (QDateTimeEdit* edit : {from_, to_}) {
    edit->setDisplayFormat(kTimeFormat);
    edit->setCalendarPopup(true);
    edit->setEnabled(false);
  }
  fps_ = new QSpinBox;
  fps_->setObjectName(QStringLiteral("fps"));
  fps_->setRange(kMinFilmFps, kMaxFilmFps);
  fps_->setValue(kDefaultFilmFps);
  format_ = new QComboBox;
  format_->setObjectName(QStringLiteral("format"));
  // Only formats with an installed encoder are listed. Each item carries its FilmFormat as an int,
  // which is read back through currentData().
  for (FilmFormat format : InstalledFilmFormats()) {
    format_->addItem(FilmFormatName(format), int(format));
  }
  output_ = new QLineEdit;
  output_->setObjectName(QStringLiteral("output"));
  output_->setMinimumWidth(420);
  auto* browse = new QPushButton(QStringLiteral("..."));
  browse->setObjectName(QStringLiteral("browse"));
  publish_ = new QCheckBox(QStringLiteral("Publish the film when it is written"));
  publish_->setObjectName(QStringLiteral("publishFilm"));
  // Read once, when the dialog is built.
  const QUrl destination = PublishSettings::FromSettings(false).to;
  if (destination.isEmpty()) {
    publish_->setEnabled(false);
    publish_->setToolTip(QStringLiteral("There is nowhere to publish to: choose where in Shots > Publishing... first."));
  } else {
    publish_->setChecked(settings::GetBoolSetting(settings::Key::PublishFilms));
    publish_->setToolTip(QStringLiteral("Puts the film into %1, where the shots go.").arg(ShownUrl(destination)));
  }

  auto* range = new QHBoxLayout;
  range->addWidget(someShots_);
  range->addWidget(from_);
  range->addWidget(new QLabel(QStringLiteral("to")));
  range->addWidget(to_);
  auto* file = new QHBoxLayout;
  file->addWidget(output_);
  file->addWidget(browse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("ok"));
  // Kept off until ShowShots, so OK cannot be pressed before the folder has been read.
  ok_->setEnabled(false);

  auto* form = new QFormLayout(this);
  form->addRow(summary_);
  form->addRow(QStringLiteral("Shots:"), allShots_);
  form->addRow(QString(), range);
  form->addRow(QStringLiteral("Frames per second:"), fps_);
  form->addRow(QStringLiteral("Format:"), format_);
  form->addRow(QStringLiteral("Output file:"), file);
  form->addRow(QString(), publish_);
  form->addRow(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &TimelapseDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TimelapseDialog::reject);
  connect(someShots_, &QRadioButton::toggled, this, [this](bool some) {
    from_->setEnabled(some);
    to_->setEnabled(some);
    SuggestOutput();
  });
  connect(from_, &QDateTimeEdit::dateTimeChanged, this, &TimelapseDialog::SuggestOutput);
  connect(to_, &QDateTimeEdit::dateTimeChanged, this, &TimelapseDialog::SuggestOutput);
  connect(format_, &QComboBox::currentIndexChanged, this, &TimelapseDialog::FormatChanged);
  // textEdited comes only from typing, not from setText, so the names SuggestOutput writes do not
  // mark the name as the user's.
  connect(output_, &QLineEdit::textEdited, this, [this] { outputTyped_ = true; });
  connect(browse, &QPushButton::clicked, this, &TimelapseDialog::Browse);

  // A folder of a year of shots takes a while to read. The listing touches nothing of the
  // dialog, so the dialog may close while it runs.
  HandOver(this, [folder = folder_] { return ListShots(folder); }, [this](QList<ShotFile> shots) {
    // listed_ keeps ListShots' order, oldest first, which ShowShots and SuggestOutput rely on for
    // the first and last times.
    listed_ = std::move(shots);
    ShowShots();
  });
}

void TimelapseDialog::ShowShots() {
  if (listed_.isEmpty()) {
    summary_->setText(QStringLiteral("There are no shots in %1.").arg(folder_));
  } else {
    summary_->setText(QStringLiteral("%1 shots in %2, from %3 to %4.")
                          .arg(listed_.size())
                          .arg(folder_, listed_.first().time.toString(kTimeFormat),
                               listed_.last().time.toString(kTimeFormat)));
    // Both ends before either signal suggests a name.
    const QSignalBlocker holdFrom(from_);
    const QSignalBlocker holdTo(to_);
    from_->setDateTime(listed_.first().time);
    to_->setDateTime(listed_.last().time);
  }
  // Called once, with both ends already set; with no shots it leaves the name as it is.
  SuggestOutput();
  // Enabled even when there are no shots; accept then refuses with a message.
  ok_->setEnabled(true);
}

QList<ShotFile> TimelapseDialog::ChosenShots() const {
  // With All checked, every listed shot is taken, whatever the editors show.
  if (allShots_->isChecked()) return listed_;
  return ShotsBetween(listed_, from_->dateTime(), to_->dateTime());
}

void TimelapseDialog::SuggestOutput() {
  // Stops once the name is the user's. With no format there is no extension to give.
  if (outputTyped_ || format_->count() == 0) return;
  const QList<ShotFile> shots = ChosenShots();
  // An empty range keeps the last suggestion; accept refuses the empty range.
  if (shots.isEmpty()) return;
  output_->setText(DefaultFilmPath(folder_, shots.first().time, shots.last().time,
                                   FilmFormat(format_->currentData().toInt())));
}

void TimelapseDialog::FormatChanged() {
  const QString extension = FilmExtension(FilmFormat(format_->currentData().toInt()));
  const QString path = output_->text();
  const std::optional<FilmFormat> named = FilmFormatOfPath(path);
  // Only a name the user set is rewritten, and only when it ends in a known extension: "film.webm"
  // switched to MP4 loses the five characters of ".webm" and becomes "film.mp4". A typed name
  // without a known extension is left for accept to refuse.
  if (outputTyped_ && named) {
    output_->setText(path.left(path.size() - FilmExtension(*named).size()) + extension);
  }
  // Does nothing for a typed name; otherwise it suggests a new name with the new extension.
  SuggestOutput();
}

void TimelapseDialog::Browse() {
  const FilmFormat format = FilmFormat(format_->currentData().toInt());
  // Opens the file chooser at the current name, or at the folder when there is none.
  const QString start = output_->text().isEmpty() ? folder_ : output_->text();
  QString chosen = userMessages().chooseSaveFile(
      this, QStringLiteral("Save the Time-lapse Video As"), start,
      QStringLiteral("%1 (*%2)").arg(FilmFormatName(format), FilmExtension(format)));
  if (chosen.isEmpty()) return;
  // A name with either film extension is kept as given, even one for the other format, which
  // accept then refuses. A name with none gets the chosen format's extension.
  if (!FilmFormatOfPath(chosen)) chosen += FilmExtension(format);
  output_->setText(chosen);
  outputTyped_ = true;
}

void TimelapseDialog::accept() {
  // Checks run in the form's order, and each refusal leaves the dialog open with focus on the
  // field at fault.
  if (!fps_->hasAcceptableInput()) {
    return Refuse(fps_, QStringLiteral("Frames per second: type a whole number from %1 to %2.")
                            .arg(kMinFilmFps)
                            .arg(kMaxFilmFps));
  }
  if (someShots_->isChecked() && to_->dateTime() < from_->dateTime()) {
    return Refuse(to_, QStringLiteral("To: the last time must not be before the first (From)."));
  }
  const QList<ShotFile> shots = ChosenShots();
  if (shots.isEmpty()) {
    if (allShots_->isChecked()) {
      return Refuse(allShots_, QStringLiteral("Shots: there are no shots in %1.").arg(folder_));
    }
    return Refuse(from_, QStringLiteral("Shots: there are no shots from %1 to %2.")
                             .arg(from_->dateTime().toString(kTimeFormat),
                                  to_->dateTime().toString(kTimeFormat)));
  }
  if (format_->count() == 0) {
    return Refuse(format_, QStringLiteral("Format: no GStreamer video encoder is installed."));
  }
  const FilmFormat format = FilmFormat(format_->currentData().toInt());
  const QString typed = output_->text().trimmed();
  if (typed.isEmpty()) {
    return Refuse(output_, QStringLiteral("Output file: type the film's file name."));
  }
  // A relative name is placed inside the shots folder; an absolute one stays as typed.
  const QFileInfo file(QDir(folder_).absoluteFilePath(typed));
  // The extension must match the chosen format, since MakeFilm picks the format from it.
  if (FilmFormatOfPath(file.fileName()) != format) {
    return Refuse(output_, QStringLiteral("Output file: the name of a %1 film ends in %2.")
                               .arg(FilmFormatName(format), FilmExtension(format)));
  }
  if (!file.absoluteDir().exists()) {
    return Refuse(
        output_,
        QStringLiteral("Output file: the folder %1 does not exist.").arg(file.absolutePath()));
  }
  // isSymLink also refuses a link whose target is missing, for which exists() is false.
  if (file.exists() || file.isSymLink()) {
    return Refuse(output_, QStringLiteral("Output file: %1 already exists; choose another name.")
                               .arg(file.absoluteFilePath()));
  }
  FilmRequest request;
  for (const ShotFile& shot : shots) request.shots.append(shot.path);
  request.output = file.absoluteFilePath();
  request.fps = fps_->value();
  // A box that could not be ticked keeps what was chosen while there was a destination.
  if (publish_->isEnabled()) {
    settings::SaveSetting(settings::Key::PublishFilms, settings::boolText(publish_->isChecked()));
  }
  // Given the dialog's parent rather than the dialog, so the job and its window outlive this
  // dialog, which deletes itself on close.
  StartFilm(parentWidget(), request, publish_->isChecked() ? &publisher_ : nullptr);
  QDialog::accept();
}

// Shows the message and moves focus to the field. Callers return right after it, so the dialog
// stays open.
void TimelapseDialog::Refuse(QWidget* field, const QString& text) {
  userMessages().message(text, UserMessages::Icon::Warning);
  field->setFocus();
}

TimelapseDialog* ShowTimelapseDialog(QWidget* owner, const QString& saveFolder, Publisher& publisher) {
  auto* dialog = new TimelapseDialog(saveFolder, publisher, owner);
  // The dialog deletes itself when closed, so the returned pointer is not valid after that.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return dialog;
}

bool FilmBeingMade(const QObject* owner) {
  // Looks only at direct children, matching where StartFilm parents each job; owner must be the
  // widget that was given to ShowTimelapseDialog.
  const QList<FilmJob*> jobs = owner->findChildren<FilmJob*>(Qt::FindDirectChildrenOnly);
  return std::any_of(jobs.cbegin(), jobs.cend(), [](const FilmJob* job) { return job->running(); });
}

void StopFilms(const QObject* owner) {
  // Only asks each job to cancel and does not wait for it to end. Each job's finished handler
  // still deletes the job and its window.
  for (FilmJob* job : owner->findChildren<FilmJob*>(Qt::FindDirectChildrenOnly)) job->cancel();
}

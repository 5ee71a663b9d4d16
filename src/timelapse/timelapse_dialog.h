#pragma once

#include <QDialog>
#include <QList>

#include "timelapse/shot_list.h"

class Publisher;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Make Time-lapse Video": which shots of the save folder (all, or from one date and time to
// another), the frames per second, the format (only those installed), the film file and
// whether the film is published (remembered; only while there is somewhere to publish to).
// The folder is read off the window's thread; OK is enabled once it has been read.
class TimelapseDialog : public QDialog {
  Q_OBJECT

 public:
  TimelapseDialog(const QString& saveFolder, Publisher& publisher, QWidget* parent = nullptr);

  // OK: refuses a bad field with a message that names it (the dialog stays open); otherwise
  // starts the film beside a progress window and closes.
  void accept() override;

 private:
  void ShowShots();
  QList<ShotFile> ChosenShots() const;
  void SuggestOutput();
  void FormatChanged();
  void Browse();
  void Refuse(QWidget* field, const QString& text);

  QString folder_;
  QList<ShotFile> listed_;
  bool outputTyped_ = false;

  QLabel* summary_;
  QRadioButton* allShots_;
  QRadioButton* someShots_;
  QDateTimeEdit* from_;
  QDateTimeEdit* to_;
  QSpinBox* fps_;
  QComboBox* format_;
  QLineEdit* output_;
  QCheckBox* publish_;
  QPushButton* ok_;
  Publisher& publisher_;
};

// Opens the dialog for the shots in `saveFolder` and returns at once; the window's thread
// never waits for the folder or the film. The film's progress window and its final report
// outlive the dialog; closing `owner` cancels a film still being made. A film to publish is
// handed to `publisher` once it is complete.
TimelapseDialog* ShowTimelapseDialog(QWidget* owner, const QString& saveFolder, Publisher& publisher);

// Whether a film that `owner` started (through the dialog) is still being made.
bool FilmBeingMade(const QObject* owner);
// Cancels the films `owner` started, as their Cancel does: no file is left.
void StopFilms(const QObject* owner);

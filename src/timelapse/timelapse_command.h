#pragma once

#include <QString>

// `tarnwick --timelapse FOLDER OUTPUT [--fps N] [--from TIME] [--to TIME] [--publish]`:
// makes a film of the shots in `folder` (all of them, or those from `from` to `to`) as
// `output`, whose extension chooses the format (".webm"; ".mp4" where an H.264 encoder is
// installed), at `fps` frames per second (a whole number from 1 to 60; "" means 25).
//
// TIME is local time in one of these forms ("" leaves that end open):
//   2026-12-12 16:22:33    2026-12-12T16:22:33
//   2026-12-12 16:22       2026-12-12T16:22
//   2026-12-12
// `to` reaches to the end of the last part it gives: "2026-12-12 16:22" takes shots up to
// 16:22:59, "2026-12-12" the whole day; `from` starts at the very time ("2026-12-12" at
// midnight).
//
// With `publish`, the film then goes under its own name to where PublishTo says (refused
// before any film is made when it is empty). The run waits for it: a failed transfer is tried
// again for about five minutes, each try told on stderr, a refused login or password file is
// not; the publishing queue of the window and of --headless is not touched.
//
// Needs a QCoreApplication, no display. While it runs, a one-line progress is kept up to date
// on stderr when stderr is a terminal; Ctrl+C or SIGTERM cancels and leaves no film (once the
// film is complete, it stops the upload and keeps the film). The report goes to stdout, an
// error as one line to stderr. Returns 0 only when the film is complete (and published, with
// `publish`), 1 otherwise.
int RunTimelapseCommand(const QString& folder, const QString& output, const QString& fps,
                        const QString& from, const QString& to, bool publish);

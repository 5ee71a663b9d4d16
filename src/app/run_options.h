#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/settings.h"

// The options of one run of --headless or --shot: --folder, --interval, --camera, --size,
// --format and --quality. Each stands for settings that the run reads in place of the
// stored ones (settings::SetRunValues) and never stores.
QList<QCommandLineOption> RunOptions();

// The names of the run options that `parser` (which knows RunOptions()) found, in the
// order of RunOptions().
QStringList RunOptionsGiven(const QCommandLineParser& parser);

// Reads the run options that `parser` found into the settings they stand for. Returns why
// the first wrong value is wrong, in one sentence, or "" when all are right.
QString ReadRunOptions(const QCommandLineParser& parser, QMap<settings::Key, QString>* values);

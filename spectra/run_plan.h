// The policy of a vannoque-spectra run that is not the command line's own, decided before any
// record runs: the run's units (records, or pairs with --rotd), the files it will write checked
// against each other and against what it reads, the rows of an earlier measures file that
// --skip-existing keeps, and the output folder (its manifest, and which results are there
// already). main.cpp's run() calls these in that order, then runs the records.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "output_plan.h"
#include "result_files.h"

namespace vannoque::spectra {

// A unit of the run: a record, or with --rotd a pair of components.
struct Item {
    QString name;     // the rows' first column
    QString output;   // its CSV in DIR, with -o
    std::string who;  // as a message names it
};

inline constexpr const char* kProgram = "vannoque-spectra";

// Says a usage error on standard error, with the pointer to --help; returns its exit status, 2.
int usage_error(const std::string& message);

std::vector<Item> items_of(const Options& o);

// An existing result: a regular file, reached through links or not (a dangling link or a loop
// is none).
bool is_result(const QString& path);

// The files the run reads (records, the periods' file, the target's file), named as a clash
// names them.
std::vector<PlannedFile> planned_inputs(const Options& o);

// Every file the run writes, against every other and every file it reads, and the items' names
// against each other (two rows no one could tell apart): the first clash in words, naming both;
// nothing when there is none. A usage error of the run.
std::optional<std::string> plan_problem(const Options& o, const std::vector<Item>& items);

// With --measures and --skip-existing, the rows of the measures file an earlier run wrote (at
// this run's SI damping ratio); nothing when there is no such file or no --skip-existing.
// Throws UsageError for a file that cannot be read or that this program did not write.
std::optional<std::vector<app::MeasuresRow>> earlier_measures(const Options& o);

// The output folder of -o made ready: with --skip-existing, results kept only under a manifest
// of the same options (UsageError naming the option that differs, or the missing manifest); the
// folder created and its manifest written when it changes (AppError "<folder>: cannot create the
// folder: <reason>" or "<manifest>: <reason>"). Returns, one per item, whether its result is
// there already, whole (earlier_result_whole), and is kept (--skip-existing).
std::vector<char> prepare_folder(const Options& o, const std::vector<Item>& items);

// The measures file: this run's rows in the order of its items, then the earlier file's rows of
// records not in this run, in their order, so a folder run in parts keeps every part's measures.
QByteArray measures_file(const Options& o, const std::vector<Item>& items,
                         const std::vector<QByteArray>& rows,
                         const std::optional<std::vector<app::MeasuresRow>>& earlier);

}  // namespace vannoque::spectra

// The record-suite page's work, without widgets, is app's suite model (app/suite.h): the records
// it holds, the suite computed from them against a design target, the user's own choice of
// selected records, the verdict in the words vannoque-spectra uses too, and saving the suite.
//
// A record in g is read with standard gravity (kStandardGravity, 9806.65 mm/s²) on this page, and
// the spectra and scaled records are in g of it, as the design spectra and the batch program's
// suites are, not in the g of 9800 mm/s² of the window's first pages.
#pragma once

#include "suite.h"

namespace vannoque {

using app::distinct_record_names;
using app::scaled_record_name;
using app::scaled_record_names;
using app::SuiteFigure;
using app::SuiteModel;
using app::SuiteRecord;
using app::SuiteSettings;

}  // namespace vannoque

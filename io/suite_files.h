// The CSV files of a record suite and of a target alone, as the batch program writes them and the
// window saves them: a header, one row per line ended by LF, every number "%.6e" with the point
// whatever the locale, a record's name quoted when it holds a comma, quote or line break.
//
//   suite.csv       record,damping,scale_factor,mse_ln,selected   one row per record, selected 1|0
//   suite-mean.csv  period_s,target_PSA_g,mean_PSA_g,ratio        one row per period, the mean
//                                                                 over the selected, scaled records
//   target          period_s,PSA_g                                the target at the grid
#pragma once

#include <QByteArray>
#include <span>
#include <string>
#include <string_view>

#include "record_scaling.h"

namespace vannoque {

inline constexpr std::string_view kSuiteHeader = "record,damping,scale_factor,mse_ln,selected\n";
inline constexpr std::string_view kSuiteMeanHeader = "period_s,target_PSA_g,mean_PSA_g,ratio\n";
inline constexpr std::string_view kTargetHeader = "period_s,PSA_g\n";

// records: one name per fit of the suite.
QByteArray suite_csv(std::span<const std::string> records, double damping, const Suite& suite);

QByteArray suite_mean_csv(std::span<const double> periods, std::span<const double> target,
                          const Suite& suite);

QByteArray target_csv(std::span<const double> periods, std::span<const double> target);

}  // namespace vannoque

// The AT2 writer of scaled records, read back by the reader of the imports.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <cmath>
#include <vector>

#include "at2_writer.h"
#include "errors.h"
#include "record_readers.h"

namespace vannoque {
namespace {

// The AT2 writer's header and samples, read back by the AT2 reader.
TEST(At2Writer, ReadBackByTheAt2Reader) {
    const std::vector<double> mm = {0.0, 1234.5678, -9806.65, 3.0e-4, 98066.5, -1.0e-9, 42.0};
    const QByteArray bytes = at2_bytes(mm, 0.005, "test, scaled");
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[2], "ACCELERATION TIME SERIES IN UNITS OF G");
    EXPECT_EQ(lines[3], "NPTS=      7, DT=   0.005 SEC");
    EXPECT_EQ(lines[4].size(), 5 * 15 + 4);
    const GroundRecord back = parse_ground_record(bytes, QStringLiteral("mem.AT2"), {});
    EXPECT_EQ(back.format, RecordFormat::At2);
    EXPECT_EQ(back.dt, 0.005);
    ASSERT_EQ(back.samples.size(), mm.size());
    for (std::size_t i = 0; i < mm.size(); ++i)
        EXPECT_NEAR(back.samples[i], mm[i], 5e-8 * std::abs(mm[i])) << i;
    EXPECT_THROW(at2_bytes({}, 0.01, "empty"), AppError);
    EXPECT_THROW(at2_bytes(mm, 0, "no dt"), AppError);
    const std::vector<double> inf = {1.0, INFINITY};
    EXPECT_THROW(at2_bytes(inf, 0.01, "inf"), AppError);
}

}  // namespace
}  // namespace vannoque

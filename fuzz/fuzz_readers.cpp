// The record readers on any bytes: a record comes back with finite samples in mm/s² and a finite
// positive time step, or the reader refuses it with an AppError naming the file. Nothing else may
// happen: no crash, no other exception, no NaN or infinity let through.
//
// The first byte chooses the format (auto, plain, AT2, columns) and which of the units and the
// time step are given; the rest is the file's content.
#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <new>

#include "errors.h"
#include "fuzz_support.h"
#include "record_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vannoque;
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    RecordOptions options;
    constexpr RecordFormat formats[] = {RecordFormat::Auto, RecordFormat::Plain, RecordFormat::At2,
                                        RecordFormat::Columns};
    options.format = formats[choice & 3];
    if (choice & 4) options.units = Units::G;
    if (choice & 8) options.units = Units::CentimetresPerS2;
    if (choice & 16) options.dt = 0.01;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        const GroundRecord r = parse_ground_record(bytes, QStringLiteral("fuzz.rec"), options);
        FUZZ_CHECK(!r.samples.empty());
        FUZZ_CHECK(std::isfinite(r.dt) && r.dt > 0);
        FUZZ_CHECK(r.format != RecordFormat::Auto);
        for (double a : r.samples) FUZZ_CHECK(std::isfinite(a));
    } catch (const AppError& e) {
        FUZZ_CHECK(std::string_view(e.what()).starts_with("fuzz.rec"));
    } catch (const std::bad_alloc&) {
        // A reader may run out of memory on a huge claimed size only if it allocates up front;
        // the inputs here are small, so this is a fault too.
        FUZZ_CHECK(false);
    }
    return 0;
}

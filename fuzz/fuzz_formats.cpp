// The databases' readers (K-NET, COSMOS, DMG, ESM, GeoNet, miniSEED, SAC) and the StationXML
// reader on any bytes: every record comes back with finite samples in mm/s², a finite positive
// time step, its name and place among the file's channels and sane metadata, or the reader
// refuses the file with an AppError naming it. Nothing else may happen: no crash, no other
// exception, no NaN or infinity let through, nothing half-read.
//
// The first byte chooses: its low four bits the format (0 detection, then the formats below),
// 0x10 units given (m/s², which miniSEED without a StationXML needs), 0x20 a time step given,
// 0x40 the rest read as a StationXML document instead, 0x80 one record through
// parse_ground_record with channel 1 named.
#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <new>
#include <string_view>

#include "errors.h"
#include "formats/stationxml.h"
#include "fuzz_support.h"
#include "record_readers.h"

namespace {

using namespace vannoque;

void check(const GroundRecord& r, int channels) {
    FUZZ_CHECK(!r.samples.empty());
    FUZZ_CHECK(std::isfinite(r.dt) && r.dt > 0);
    FUZZ_CHECK(r.format != RecordFormat::Auto);
    for (double a : r.samples) FUZZ_CHECK(std::isfinite(a));
    const RecordInfo& i = r.info;
    FUZZ_CHECK(std::string_view(i.name).starts_with("fuzz.rec"));
    FUZZ_CHECK(i.channel >= 1 && i.channel <= i.channels);
    FUZZ_CHECK(channels == 0 || i.channels == channels);
    if (i.azimuth) FUZZ_CHECK(*i.azimuth >= 0 && *i.azimuth < 360);
    if (i.header_peak) FUZZ_CHECK(std::isfinite(*i.header_peak) && *i.header_peak >= 0);
    if (i.start_time) FUZZ_CHECK(std::isfinite(*i.start_time));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (choice & 0x40) {
        try {
            for (const auto& e : formats::read_station_xml(bytes, QStringLiteral("fuzz.xml")))
                if (e.sensitivity) FUZZ_CHECK(std::isfinite(*e.sensitivity));
        } catch (const AppError& e) {
            FUZZ_CHECK(std::string_view(e.what()).starts_with("fuzz.xml"));
        } catch (const std::bad_alloc&) {
            FUZZ_CHECK(false);
        }
        return 0;
    }
    constexpr RecordFormat formats[] = {
        RecordFormat::Auto, RecordFormat::Knet,    RecordFormat::Cosmos,   RecordFormat::Dmg,
        RecordFormat::Esm,  RecordFormat::GeoNet,  RecordFormat::MiniSeed, RecordFormat::Sac,
        RecordFormat::At2,  RecordFormat::Columns, RecordFormat::Plain};
    RecordOptions options;
    options.format = formats[(choice & 0x0F) % std::size(formats)];
    if (choice & 0x10) options.units = Units::MetresPerS2;
    if (choice & 0x20) options.dt = 0.01;
    try {
        if (choice & 0x80) {
            options.channel = 1;
            check(parse_ground_record(bytes, QStringLiteral("fuzz.rec"), options), 0);
        } else {
            const auto records = parse_ground_records(bytes, QStringLiteral("fuzz.rec"), options);
            FUZZ_CHECK(!records.empty());
            for (const GroundRecord& r : records) check(r, int(records.size()));
        }
    } catch (const AppError& e) {
        FUZZ_CHECK(std::string_view(e.what()).starts_with("fuzz.rec"));
    } catch (const std::bad_alloc&) {
        // The inputs are small: only a reader that allocates what a header claims runs out.
        FUZZ_CHECK(false);
    }
    return 0;
}

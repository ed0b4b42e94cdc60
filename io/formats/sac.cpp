// SAC binary (Seismic Analysis Code): a 632-byte header of 70 floats, 40 integers and 24 text
// fields, then NPTS floats, all in one byte order (the header version NVHDR, 6 or 7, tells
// which). Read: DELTA, NPTS, KSTNM, KCMPNM, KNETWK, KHOLE, CMPAZ, CMPINC, the reference time
// NZ* plus B, DEPMIN/DEPMAX for the peak; IDEP refuses velocity and displacement. The file
// states no units: they are given, or assumed m/s² for an accelerometer's channel code (?N?).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "format_support.h"
#include "format_table.h"
#include "record_file.h"

namespace vannoque::formats {
namespace {

constexpr std::size_t kHeader = 632;
constexpr std::size_t kFloats = 0, kInts = 280, kTexts = 440;
constexpr int kUndefined = -12345;

// The header's words in the file's byte order.
class Header {
  public:
    Header(QByteArrayView bytes, bool swap) : bytes_(bytes), swap_(swap) {}
    std::int32_t word(std::size_t offset) const {
        std::uint32_t w = 0;
        std::memcpy(&w, bytes_.data() + offset, 4);
        if (swap_) w = byteswap(w);
        return static_cast<std::int32_t>(w);
    }
    float real(int k) const { return std::bit_cast<float>(word(kFloats + 4 * std::size_t(k))); }
    int integer(int k) const { return word(kInts + 4 * std::size_t(k)); }
    // A text field, blanks and NULs at its end dropped; "" for SAC's undefined "-12345".
    std::string text(std::size_t offset, std::size_t size) const {
        std::string s(bytes_.data() + kTexts + offset, size);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
        while (!s.empty() && s.front() == ' ') s.erase(s.begin());
        return s == "-12345" ? std::string() : s;
    }
    static std::uint32_t byteswap(std::uint32_t w) {
        return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    }

  private:
    QByteArrayView bytes_;
    bool swap_;
};

// NVHDR (integer 7) is 6 or 7 in one byte order or the other; nothing for bytes that are no
// SAC header.
std::optional<bool> byte_order(QByteArrayView bytes) {
    if (bytes.size() < qsizetype(kHeader)) return std::nullopt;
    for (bool swap : {false, true}) {
        const Header header(bytes, swap);
        const int version = header.integer(6);
        const int leven = header.integer(35);
        if ((version == 6 || version == 7) && (leven == 0 || leven == 1 || leven == kUndefined))
            return swap;
    }
    return std::nullopt;
}

bool is_sac(const Probe& probe) {
    return byte_order(probe.bytes).has_value();
}

bool defined(float v) {
    return std::isfinite(v) && v != float(kUndefined);
}

Records read_sac(const Source& source) {
    const QString& name = source.name;
    const QByteArrayView bytes(source.bytes);
    const auto swap = byte_order(bytes);
    if (!swap) fail_file(name, "no SAC header (header version 6 or 7 at byte 304)");
    const Header header(bytes, *swap);
    const float delta = header.real(0);
    const int npts = header.integer(9);
    const int iftype = header.integer(15);
    const int idep = header.integer(16);
    if (!(defined(delta) && delta > 0))
        fail_file(name, "byte 0: DELTA " + as_text(delta) + " is not a positive time step");
    if (npts < 1) fail_file(name, "byte 316: NPTS " + std::to_string(npts) + " gives no samples");
    if (iftype != 1 && iftype != kUndefined)
        fail_file(name, "byte 340: IFTYPE " + std::to_string(iftype) +
                            " is no time series (a spectrum or x-y data)");
    if (header.integer(35) == 0) fail_file(name, "byte 420: LEVEN says the samples are uneven");
    if (idep == 6 || idep == 7)
        fail_file(name, std::string("byte 344: IDEP says a ") +
                            (idep == 7 ? "velocity" : "displacement") +
                            " record, not an acceleration");
    const std::size_t need = kHeader + 4 * std::size_t(npts);
    if (std::size_t(bytes.size()) < need)
        fail_file(name, "NPTS is " + std::to_string(npts) + " but the file holds " +
                            std::to_string((std::size_t(bytes.size()) - kHeader) / 4) + " samples");

    GroundRecord record = new_record(RecordFormat::Sac, double(delta));
    RecordInfo& info = record.info;
    info.station = header.text(0, 8);
    info.location = header.text(24, 8);
    info.channel_code = header.text(160, 8);
    info.network = header.text(168, 8);
    info.component = info.channel_code;
    const float cmpaz = header.real(57), cmpinc = header.real(58);
    if (defined(cmpinc) && (cmpinc == 0 || cmpinc == 180)) {
        info.orientation = Orientation::Vertical;
    } else if (defined(cmpinc) && cmpinc == 90) {
        info.orientation = Orientation::Horizontal;
        if (defined(cmpaz)) info.azimuth = normal_azimuth(cmpaz);
    } else if (defined(cmpaz) && !defined(cmpinc)) {
        info.azimuth = normal_azimuth(cmpaz);
    }
    if (info.orientation == Orientation::Unknown) orient_by_code(info, info.channel_code);

    // The reference time plus B is the first sample.
    const int year = header.integer(0), day = header.integer(1);
    const float begin = header.real(5);
    if (year != kUndefined && day >= 1 && day <= 366 && defined(begin)) {
        if (const auto january = epoch_seconds(year, 1, 1, header.integer(2), header.integer(3),
                                               header.integer(4) + header.integer(5) / 1000.0))
            info.start_time = *january + (day - 1) * 86400.0 + begin;
    }

    double factor = 0;
    if (source.options.units) {
        factor = units_factor(*source.options.units, source.options.gravity);
        info.units_source = UnitsSource::Given;
        info.units_found = units_name(*source.options.units);
    } else if (info.channel_code.size() == 3 && upper(info.channel_code[1]) == 'N') {
        factor = 1000;  // m/s², as an accelerometer's data are written once its response is out
        info.units_source = UnitsSource::Assumed;
        info.units_found = "m/s2";
    } else {
        fail_file(name, "a SAC file states no units and its channel " + quoted(info.channel_code) +
                            " is no accelerometer's (?N?): give them with --units");
    }
    const float depmin = header.real(1), depmax = header.real(2);
    if (defined(depmin) && defined(depmax))
        info.header_peak = std::max(std::fabs(double(depmin)), std::fabs(double(depmax))) * factor;

    record.samples.resize(std::size_t(npts));
    for (std::size_t k = 0; k < std::size_t(npts); ++k) {
        const float v = std::bit_cast<float>(header.word(kHeader + 4 * k));
        const double a = double(v) * factor;
        if (!std::isfinite(a))
            fail_file(name, "byte " + std::to_string(kHeader + 4 * k) + ": sample " +
                                std::to_string(k + 1) + " is " + as_text(v) + ", not a number");
        record.samples[k] = a;
    }
    Records records;
    records.push_back(std::move(record));
    return records;
}

}  // namespace

extern const Format kSacFormat{RecordFormat::Sac, "sac", "SAC binary", true, is_sac, read_sac};

}  // namespace vannoque::formats

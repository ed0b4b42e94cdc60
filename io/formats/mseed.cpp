// miniSEED (SEED 2.4 data records, through libmseed): the records of each channel in the file's
// order, checked to follow one another without gap or overlap (half a sample either way), are
// one record per acceleration channel. Counts become m/s² by the channel's instrument
// sensitivity from its FDSN StationXML (NET.STA.xml beside the file, or the file the caller
// names): one scalar, so the channel's response must be flat over the band of interest, as an
// accelerometer's is. A logger's counts carry an offset of its own (tens of mm/s² in the
// published records, more than a distant record's motion), so their mean is removed, as K-NET's
// is. Without a StationXML the samples are taken as they are, in the units the caller gives.
// Channels whose StationXML input units are no acceleration (or, without one, whose code is no
// accelerometer's ?N?) are left out.
#include <libmseed.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "format_support.h"
#include "format_table.h"
#include "record_file.h"
#include "stationxml.h"

namespace vannoque::formats {
namespace {

// libmseed reports through its log; its last error line is kept for the message.
thread_local std::string last_log;

void keep_log(char* message) {
    last_log = message;
    for (const char* prefix : {"Error: ", "Warning: "})
        if (last_log.starts_with(prefix)) last_log.erase(0, std::strlen(prefix));
    while (!last_log.empty() && (last_log.back() == '\n' || last_log.back() == ' '))
        last_log.pop_back();
}

void quiet_log() {
    static std::once_flag once;
    std::call_once(once, [] { ms_loginit(keep_log, nullptr, keep_log, nullptr); });
}

// libmseed 2 keeps settings in globals it fills on first use: records are decoded one at a
// time, whatever thread reads them (a 512-byte record takes microseconds).
std::mutex decoding;

bool is_mseed(const Probe& probe) {
    if (probe.bytes.size() < 48) return false;
    quiet_log();
    const int size = static_cast<int>(std::min<qsizetype>(probe.bytes.size(), MAXRECLEN));
    return ms_detect(probe.bytes.data(), size) >= 0;
}

// Frees the record libmseed decodes into, reused from record to record.
struct FreeRecord {
    MSRecord*& msr;
    ~FreeRecord() {
        if (msr) msr_free(&msr);
    }
};

struct Channel {
    std::string network, station, location, channel;
    double rate = 0;
    hptime_t start = 0;
    double next = 0;  // µs, where the next record must start
    std::vector<double> samples;
    std::size_t first_byte = 0;
    std::string id() const { return network + "." + station + "." + location + "." + channel; }
};

std::string time_text(hptime_t t) {
    char text[40];
    ms_hptime2isotimestr(t, text, 1);
    return text;
}

// The StationXML files read so far, by path.
class StationFiles {
  public:
    StationFiles(const Source& source) : source_(source) {}

    // The file for a channel: the one given, else NET.STA.xml beside the data; null when there
    // is none.
    const std::vector<ChannelEpoch>* find(const Channel& c, QString& path) {
        path = source_.options.stationxml;
        if (path.isEmpty()) {
            if (!source_.on_disk) return nullptr;
            path = QString::fromStdString(c.network + "." + c.station + ".xml");
            if (!source_.folder.isEmpty()) path = QDir(source_.folder).filePath(path);
            if (!QFileInfo(path).isFile()) return nullptr;
        }
        auto it = files_.find(path);
        if (it == files_.end())
            it = files_.emplace(path, read_station_xml(read_record_bytes(path), path)).first;
        return &it->second;
    }

  private:
    const Source& source_;
    std::map<QString, std::vector<ChannelEpoch>> files_;
};

// Bytes a sample of an uncompressed encoding takes in a record; 0 for Steim's frames, whose
// decoders stop at the record's end themselves, and for encodings libmseed does not know.
double encoded_size(int encoding) {
    switch (encoding) {
        case DE_ASCII:
            return 1;
        case DE_INT16:
        case DE_GEOSCOPE163:
        case DE_GEOSCOPE164:
        case DE_CDSN:
        case DE_SRO:
        case DE_DWWSSN:
            return 2;
        case DE_GEOSCOPE24:
            return 3;
        case DE_INT32:
        case DE_FLOAT32:
            return 4;
        case DE_FLOAT64:
            return 8;
        default:
            return 0;
    }
}

bool accelerometer_code(const std::string& code) {
    return code.size() == 3 && upper(code[1]) == 'N';
}

Records read_mseed(const Source& source) {
    quiet_log();
    const QString& name = source.name;
    const char* const data = source.bytes.constData();
    const std::size_t size = static_cast<std::size_t>(source.bytes.size());
    std::vector<Channel> channels;
    std::vector<char> buffer;  // libmseed decodes from a buffer of its own
    MSRecord* raw = nullptr;
    const FreeRecord free_raw{raw};
    std::size_t offset = 0;
    while (offset < size) {
        check_cancel(source.control);
        const std::size_t left = size - offset;
        const std::string where = "byte " + std::to_string(offset) + ": ";
        // Zeros after the last record are padding, not a record.
        if (std::all_of(data + offset, data + size, [](char c) { return c == 0; })) break;
        const int length =
            ms_detect(data + offset, static_cast<int>(std::min<std::size_t>(left, MAXRECLEN)));
        if (length < 0) fail_file(name, where + "no miniSEED record here");
        if (length == 0)
            fail_file(name, where + "a miniSEED record cut short: " + std::to_string(left) +
                                " bytes left and no record length in them");
        if (static_cast<std::size_t>(length) > left)
            fail_file(name, where + "a miniSEED record of " + std::to_string(length) +
                                " bytes cut short: " + std::to_string(left) + " bytes left");
        buffer.assign(data + offset, data + offset + length);
        const std::lock_guard lock(decoding);
        last_log.clear();
        // The header first: libmseed decodes uncompressed samples as many as the header
        // announces, whatever the record holds, so the count is checked before the data.
        int status = msr_unpack(buffer.data(), length, &raw, 0, 0);
        if (status == MS_NOERROR && raw->samplecnt > 0) {
            const int data_offset = raw->fsdh->data_offset;
            if (data_offset < 48 || data_offset >= length)
                fail_file(name, where + "the record's data offset " + std::to_string(data_offset) +
                                    " lies outside its " + std::to_string(length) + " bytes");
            const double size = encoded_size(raw->encoding);
            const double room = double(length - data_offset);
            if (size > 0 && double(raw->samplecnt) * size > room)
                fail_file(name, where + "the record announces " + std::to_string(raw->samplecnt) +
                                    " samples of " + as_text(size) + " bytes but holds " +
                                    as_text(room) + " bytes of data");
            status = msr_unpack(buffer.data(), length, &raw, 1, 0);
        }
        // Fewer samples in the frames than the header announces: libmseed says "only decoded
        // 289 samples of 400 expected".
        long long decoded = 0, announced = 0;
        if (const std::size_t at = last_log.find("only decoded");
            at != std::string::npos &&
            std::sscanf(last_log.c_str() + at, "only decoded %lld samples of %lld", &decoded,
                        &announced) == 2)
            fail_file(name, where + "the record holds " + std::to_string(decoded) + " of the " +
                                std::to_string(announced) +
                                " samples its header announces (a Steim frame cut short)");
        if (status != MS_NOERROR)
            fail_file(name, where +
                                "a miniSEED record that does not decode: " + ms_errorstr(status) +
                                (last_log.empty() ? "" : " (" + last_log + ")"));
        // The last sample must be the frames' reverse integration constant; libmseed only warns.
        if (last_log.find("integrity") != std::string::npos)
            fail_file(name, where + "the record's samples fail their check: " + last_log);
        const MSRecord& r = *raw;
        const char type = r.sampletype;
        if (r.samplecnt == 0 || type == 'a' || r.samprate <= 0) {  // log and timing records
            offset += static_cast<std::size_t>(length);
            continue;
        }
        if (r.numsamples != r.samplecnt)
            fail_file(name, where + "the record holds " + std::to_string(r.numsamples) +
                                " of the " + std::to_string(r.samplecnt) +
                                " samples its header announces (a Steim frame cut short)");
        Channel probe;
        probe.network = r.network;
        probe.station = r.station;
        probe.location = r.location;
        probe.channel = r.channel;
        auto it = std::find_if(channels.begin(), channels.end(),
                               [&](const Channel& c) { return c.id() == probe.id(); });
        const hptime_t start = msr_starttime(raw);
        const double rate = msr_samprate(raw);
        if (!(std::isfinite(rate) && rate > 0 && rate < 1e9))
            fail_file(name, where + "the record's sampling rate " + as_text(rate) +
                                " Hz is not a positive rate");
        if (it == channels.end()) {
            probe.rate = rate;
            probe.start = start;
            probe.next = double(start);
            probe.first_byte = offset;
            channels.push_back(std::move(probe));
            it = channels.end() - 1;
        }
        Channel& c = *it;
        if (!MS_ISRATETOLERABLE(rate, c.rate))
            fail_file(name, where + c.id() + " changes its sampling rate from " + as_text(c.rate) +
                                " Hz to " + as_text(rate) + " Hz");
        const double step = 1.0 / c.rate * HPTMODULUS;
        const double off = double(start) - c.next;
        if (std::fabs(off) > step / 2)
            fail_file(name, where + c.id() + " record starting " + time_text(start) + " " +
                                (off > 0 ? "leaves a gap of " : "overlaps by ") +
                                as_text(std::fabs(off) / HPTMODULUS) +
                                " s after the data before it");
        for (int64_t k = 0; k < r.numsamples; ++k) {
            double v = 0;
            switch (type) {
                case 'i':
                    v = static_cast<const int32_t*>(r.datasamples)[k];
                    break;
                case 'f':
                    v = static_cast<const float*>(r.datasamples)[k];
                    break;
                default:
                    v = static_cast<const double*>(r.datasamples)[k];
                    break;
            }
            if (!std::isfinite(v))
                fail_file(name, where + c.id() + " sample " + std::to_string(k + 1) +
                                    " of the record is not a number");
            c.samples.push_back(v);
        }
        c.next = double(start) + double(r.numsamples) * step;
        offset += static_cast<std::size_t>(length);
    }
    if (channels.empty()) fail_file(name, "no miniSEED record of samples");

    StationFiles stations(source);
    Records records;
    std::string left_out;
    for (Channel& c : channels) {
        const double start = double(c.start) / HPTMODULUS;
        GroundRecord record = new_record(RecordFormat::MiniSeed, 1.0 / c.rate);
        RecordInfo& info = record.info;
        info.network = c.network;
        info.station = c.station;
        info.location = c.location;
        info.channel_code = c.channel;
        info.component = c.channel;
        info.start_time = start;
        QString xml_path;
        const auto* epochs = stations.find(c, xml_path);
        double factor = 0;
        if (epochs) {
            const ChannelEpoch* e =
                find_epoch(*epochs, c.network, c.station, c.location, c.channel, start);
            if (!e)
                fail_file(xml_path, "no channel " + c.id() + " at " + time_text(c.start) +
                                        " (the data of " + name.toStdString() + ")");
            const auto unit = acceleration_unit(e->input_units, source.options.gravity);
            if (!unit) {
                left_out += (left_out.empty() ? "" : ", ") + c.id() + " in " + e->input_units;
                continue;
            }
            if (!e->sensitivity || !(*e->sensitivity > 0))
                fail_at(xml_path, e->line, c.id() + " has no positive InstrumentSensitivity Value");
            factor = *unit / *e->sensitivity;
            info.units_found =
                "counts (" + as_text(*e->sensitivity) + " per " + e->input_units + ")";
            info.units_source = UnitsSource::File;
            if (e->dip && (*e->dip == 90 || *e->dip == -90)) {
                info.orientation = Orientation::Vertical;
            } else if (e->dip && *e->dip == 0) {
                info.orientation = Orientation::Horizontal;
                if (e->azimuth) info.azimuth = normal_azimuth(*e->azimuth);
            }
        } else if (!accelerometer_code(c.channel)) {
            left_out += (left_out.empty() ? "" : ", ") + c.id();
            continue;
        } else if (source.options.units) {
            factor = units_factor(*source.options.units, source.options.gravity);
            info.units_source = UnitsSource::Given;
            info.units_found = units_name(*source.options.units);
        } else {
            fail_file(name, c.id() +
                                " holds counts and no StationXML turns them into an "
                                "acceleration: put " +
                                c.network + "." + c.station +
                                ".xml beside it or give one with --stationxml FILE");
        }
        if (info.orientation == Orientation::Unknown) orient_by_code(info, c.channel);
        record.samples = std::move(c.samples);
        double mean = 0;
        if (info.units_source == UnitsSource::File) {
            long double sum = 0;
            for (double a : record.samples) sum += a;
            mean = static_cast<double>(sum / record.samples.size());
        }
        for (double& a : record.samples) a = (a - mean) * factor;
        records.push_back(std::move(record));
    }
    if (records.empty()) fail_file(name, "no acceleration channel (" + left_out + ")");
    return records;
}

}  // namespace

extern const Format kMiniSeedFormat{
    RecordFormat::MiniSeed, "mseed", "miniSEED", true, is_mseed, read_mseed};

}  // namespace vannoque::formats

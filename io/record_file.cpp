#include "record_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "errors.h"
#include "file_errors.h"
#include "numbers.h"

namespace vannoque {
namespace {

// The length of the valid UTF-8 sequence at the start of s: 0 when it is not one, and s.size()
// + 1 when s ends inside a sequence that may yet be valid (the probe cut it).
std::size_t utf8_sequence(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range (overlongs, surrogates)
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= s.size()) return s.size() + 1;
        const unsigned char b = byte(i);
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
    }
    return length;
}

bool is_text_control(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Binary by the rule in the header; text is the decoded text up to its first NUL, and
// nul_first_line tells whether that NUL came before any line break.
bool looks_binary(std::string_view text, bool nul_first_line) {
    if (nul_first_line) return true;
    const std::string_view probe = text.substr(0, RecordText::kBinaryProbe);
    for (std::size_t i = 0; i < probe.size();) {
        const auto c = static_cast<unsigned char>(probe[i]);
        if ((c < 0x20 && !is_text_control(c)) || c == 0x7F) return true;
        const std::size_t n = utf8_sequence(probe.substr(i));
        if (n == 0) return true;
        if (n > probe.size() - i) {  // cut by the probe: valid if the text goes on validly
            if (probe.size() == text.size()) return true;
            return utf8_sequence(text.substr(i, 4)) == 0;
        }
        i += n;
    }
    return false;
}

// Whether the first characters of UTF-16 text pair every surrogate: a lone one is no character,
// and the decoder lets it through.
bool whole_characters(const QString& text) {
    const qsizetype n = std::min<qsizetype>(text.size(), RecordText::kBinaryProbe);
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return false;
        }
    }
    return true;
}

QString kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

struct FileRead {
    enum Stage { Read, NotRegular, CannotOpen, CannotRead } stage = Read;
    RecordBytes bytes;
    QString reason;  // the kind of file (NotRegular) or the system's reason
};

// stat() says what the path is before anything opens it: opening a named pipe for reading
// waits for a writer, and a device may never end. The open itself does not wait either
// (O_NONBLOCK), and fstat() checks the file it opened in case the path changed in between.
// With map, a file of some size is mapped rather than read (one that says it has none, as
// /proc's files do, is read to its end).
FileRead read_regular(const QString& path, bool map) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return {FileRead::NotRegular, {}, kind_of(st.st_mode)};
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {FileRead::CannotOpen, {}, QString::fromLocal8Bit(std::strerror(errno))};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {FileRead::NotRegular, {}, kind_of(st.st_mode)};
    }
    if (map && st.st_size > 0) {
        RecordBytes mapped = RecordBytes::map(fd, static_cast<std::size_t>(st.st_size));
        if (mapped.mapped()) {
            ::close(fd);
            return {FileRead::Read, std::move(mapped), {}};
        }
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {FileRead::CannotOpen, {}, file.errorString()};
    }
    FileRead read{FileRead::Read, RecordBytes(file.readAll()), {}};
    if (file.error() != QFileDevice::NoError) return {FileRead::CannotRead, {}, file.errorString()};
    return read;
}

}  // namespace

RecordBytes RecordBytes::map(int fd, std::size_t size) {
    RecordBytes file;
    void* const at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) return file;
    // Read ahead of the reader, which goes from start to end.
    ::madvise(at, size, MADV_SEQUENTIAL);
    file.map_ = at;
    file.size_ = size;
    file.mark_ = reinterpret_cast<std::uintptr_t>(at);
    file.bytes_ = QByteArray::fromRawData(static_cast<const char*>(at), qsizetype(size));
    return file;
}

RecordBytes::RecordBytes(RecordBytes&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      map_(std::exchange(other.map_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mark_(other.mark_) {}

RecordBytes::~RecordBytes() {
    bytes_ = QByteArray();  // a view on the mapping: gone before it
    if (map_) ::munmap(map_, size_);
}

void RecordBytes::release(const char* p) const noexcept {
    const auto base = reinterpret_cast<std::uintptr_t>(map_);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    if (at < base || at > base + size_) return;
    if (at < mark_) mark_ = base;  // a new pass over the text from an earlier point
    if (at - mark_ < kReleaseStep) return;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t end = at / page * page;
    // The pages are the file's, never written: given back, they are read in again if needed.
    ::madvise(reinterpret_cast<void*>(mark_), end - mark_, MADV_DONTNEED);
    mark_ = end;
}

RecordText::RecordText(const QByteArray& bytes, const RecordBytes* file) : storage_(bytes) {
    struct Mark {
        const char* bytes;
        qsizetype size;
        QStringDecoder::Encoding encoding;
    };
    static const Mark marks[] = {
        {"\xEF\xBB\xBF", 3, QStringDecoder::Utf8},
        {"\xFF\xFE", 2, QStringDecoder::Utf16LE},
        {"\xFE\xFF", 2, QStringDecoder::Utf16BE},
    };
    std::string_view all(storage_.constData(), static_cast<std::size_t>(storage_.size()));
    bool decode_error = false;
    for (const Mark& mark : marks) {
        if (!bytes.startsWith(QByteArrayView(mark.bytes, mark.size))) continue;
        if (mark.encoding == QStringDecoder::Utf8) {
            all.remove_prefix(3);
        } else {
            // UTF-16 is converted once, whole: the readers see UTF-8 bytes either way.
            QStringDecoder decoder(mark.encoding, QStringDecoder::Flag::Stateless);
            const QString text = decoder.decode(QByteArrayView(bytes).sliced(mark.size));
            decode_error = decoder.hasError() || !whole_characters(text);
            storage_ = text.toUtf8();
            all = std::string_view(storage_.constData(), static_cast<std::size_t>(storage_.size()));
        }
        break;
    }
    // The first NUL ends the text; looked for piece by piece, so that a long mapped text is
    // not held whole in memory for it.
    std::size_t nul = std::string_view::npos;
    in_pieces(all, file, [&](std::string_view piece) {
        const void* found = std::memchr(piece.data(), '\0', piece.size());
        if (!found) return true;
        nul = static_cast<std::size_t>(static_cast<const char*>(found) - all.data());
        return false;
    });
    text_ = all.substr(0, nul);
    const bool nul_first_line =
        nul != std::string_view::npos && text_.find_first_of("\r\n") == std::string_view::npos;
    binary_ = decode_error || looks_binary(text_, nul_first_line);
}

void refuse_binary(const RecordText& text, const QString& name) {
    if (text.binary()) fail(name.toStdString() + ": not a record file (binary content)");
}

bool LineReader::next(std::string_view& line) {
    if (rest_.empty()) return false;
    // Two memchr scans find the break faster than a byte loop over both characters.
    const char* begin = rest_.data();
    const std::size_t size = rest_.size();
    if (next_lf_ == nullptr || next_lf_ < begin) {
        const void* lf = std::memchr(begin, '\n', size);
        next_lf_ = lf ? static_cast<const char*>(lf) : begin + size;
    }
    const std::size_t lf_at = static_cast<std::size_t>(next_lf_ - begin);
    const void* cr = std::memchr(begin, '\r', lf_at);
    std::size_t end = lf_at, skip = lf_at < size ? 1 : 0;
    if (cr) {
        end = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
        skip = (end + 1 < size && begin[end + 1] == '\n') ? 2 : 1;
    }
    line = rest_.substr(0, end);
    rest_.remove_prefix(end + skip);
    ++count_;
    return true;
}

std::size_t count_line_feeds(std::string_view text) {
    // Bytes equal to '\n' become zero bytes of x; each zero byte of x, and no other, gets its
    // high bit set in t (no carry crosses a byte: each byte's sum stays below 0x100).
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kFeeds = 0x0A0A0A0A0A0A0A0AULL;
    std::size_t n = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t x = word ^ kFeeds;
        const std::uint64_t t = ~(((x & kLow7) + kLow7) | x | kLow7);
        // The eight 0-or-1 lanes summed into the top byte by one multiplication.
        n += static_cast<std::size_t>(((t >> 7) * 0x0101010101010101ULL) >> 56);
    }
    for (; i < text.size(); ++i) n += text[i] == '\n';
    return n;
}

std::size_t count_lines(std::string_view text, const RecordBytes* file) {
    if (text.empty()) return 0;
    bool cr = false;
    std::size_t lf = 0;
    in_pieces(text, file, [&](std::string_view piece) {
        cr = std::memchr(piece.data(), '\r', piece.size()) != nullptr;
        if (!cr) lf += count_line_feeds(piece);
        return !cr;
    });
    if (!cr) return lf + (text.back() == '\n' ? 0 : 1);
    LineReader lines(text);
    std::string_view line;
    while (lines.next(line))
        if (file && lines.count() % 4096 == 0) file->release_before(line.data());
    return lines.count();
}

std::string quoted(std::string_view text) {
    constexpr qsizetype kShown = 40;
    // Four bytes a character at most: decoding a little more than 40 of them is enough.
    const std::string_view head = text.substr(0, 4 * (kShown + 1));
    QString shown = QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size()));
    const bool cut = shown.size() > kShown;
    if (cut) {
        shown.truncate(kShown);
        if (shown.back().isHighSurrogate()) shown.chop(1);
    }
    return "'" + shown.toStdString() + (cut ? "…'" : "'");
}

QStringList record_lines(const QByteArray& bytes) {
    const RecordText text(bytes);
    LineReader lines(text.text());
    QStringList out;
    std::string_view line;
    while (lines.next(line)) out << QString::fromUtf8(line.data(), qsizetype(line.size()));
    return out;
}

QByteArray read_file_bytes(const QString& path) {
    FileRead read = read_regular(path, false);
    if (read.stage == FileRead::NotRegular)
        fail_open(path, QStringLiteral("It is %1, not a record file").arg(read.reason));
    if (read.stage != FileRead::Read) fail_open(path, read.reason);
    return read.bytes.bytes();
}

namespace {

RecordBytes record_bytes(const QString& path, bool map) {
    FileRead read = read_regular(path, map);
    const std::string name = path.toStdString();
    switch (read.stage) {
        case FileRead::NotRegular:
            fail(name + ": is " + read.reason.toStdString() + ", not a record file");
        case FileRead::CannotOpen:
            fail(name + ": cannot open: " + file_reason(read.reason));
        case FileRead::CannotRead:
            fail(name + ": cannot read: " + file_reason(read.reason));
        case FileRead::Read:
            break;
    }
    return std::move(read.bytes);
}

}  // namespace

QByteArray read_record_bytes(const QString& path) {
    return record_bytes(path, false).bytes();
}

RecordBytes map_record_bytes(const QString& path) {
    return record_bytes(path, true);
}

std::vector<double> record_values(const RecordText& text, std::string_view separator,
                                  const QString& name, RunControl* control) {
    refuse_binary(text, name);
    if (control) control->total = static_cast<std::int64_t>(count_lines(text.text()));
    std::vector<double> samples;
    LineReader lines(text.text());
    std::string_view line;
    while (lines.next(line)) {
        try {
            samples.push_back(str_to_float(line, separator));
        } catch (const AppError& e) {
            // The conversion quotes the whole line; a message quotes a readable piece of it.
            const std::string where = name.toStdString() + ":" + std::to_string(lines.count());
            if (std::strcmp(e.what(), msg::kOverflow) == 0) fail(where + ": " + msg::kOverflow);
            fail(where + ": " + quoted(line) + " is not a valid floating point value");
        }
        if (control && samples.size() % 4096 == 0) {
            control->done = static_cast<std::int64_t>(samples.size());
            check_cancel(control);
        }
    }
    if (control) control->done = static_cast<std::int64_t>(samples.size());
    return samples;
}

}  // namespace vannoque

// The ground-motion record file: one acceleration in mm/s² per line, nothing else; and the text
// layer under every record reader: encodings, line breaks, binary content, files that are not
// regular files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "run_control.h"

namespace vannoque {

// A record file's text as UTF-8, without copying the bytes where none is needed. Encoding by
// byte-order mark (EF BB BF UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian; the mark
// is not part of the text), else the locale's character set, which Qt 6 takes as UTF-8 on Unix.
// The text ends at the first NUL.
//
// The content is binary, and no record of any format, when the first kBinaryProbe bytes of the
// text hold a control character other than tab, line feed, vertical tab, form feed and carriage
// return, or bytes that are not UTF-8 text (a PNG image starts with 0x89), or when the first NUL
// comes before the first line break (a NUL after whole lines only ends the text, as it always
// has).
class RecordBytes;

class RecordText {
  public:
    static constexpr std::size_t kBinaryProbe = 4096;

    // With file, the bytes' own RecordBytes: the search for the first NUL gives the mapping's pages
    // back behind it.
    explicit RecordText(const QByteArray& bytes, const RecordBytes* file = nullptr);
    RecordText(const RecordText&) = delete;  // text() points into the storage
    RecordText& operator=(const RecordText&) = delete;

    std::string_view text() const { return text_; }
    bool binary() const { return binary_; }

  private:
    QByteArray storage_;  // the bytes, or their UTF-8 conversion
    std::string_view text_;
    bool binary_ = false;
};

// The bytes of a record file, mapped into memory where they can be (a regular file that is not
// empty), read whole otherwise. A mapping is read where it lies, with no copy, and a reader that
// goes through it from start to end gives its pages back behind it (release_before), so a long
// record's text never sits in memory whole beside the samples read from it. A released page is
// read in again from the file if it is looked at once more (a message quoting a line), so
// nothing a reader sees changes. One reader at a time.
class RecordBytes {
  public:
    // Pages are given back in steps of this many bytes.
    static constexpr std::size_t kReleaseStep = std::size_t(4) << 20;

    RecordBytes() = default;
    explicit RecordBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}
    // The first size bytes of the file open as fd, mapped; empty bytes when it cannot be mapped.
    static RecordBytes map(int fd, std::size_t size);
    RecordBytes(RecordBytes&& other) noexcept;
    RecordBytes& operator=(RecordBytes&&) = delete;
    RecordBytes(const RecordBytes&) = delete;
    RecordBytes& operator=(const RecordBytes&) = delete;
    ~RecordBytes();

    // The bytes; over a mapping, a QByteArray that does not own them and must not outlive this.
    const QByteArray& bytes() const { return bytes_; }
    bool mapped() const { return map_ != nullptr; }
    // Gives back the mapping's pages before p once p is kReleaseStep past the last release (or
    // has gone back to an earlier part); nothing for bytes read, or a p outside the mapping.
    void release_before(const char* p) const noexcept {
        if (map_) release(p);
    }

  private:
    void release(const char* p) const noexcept;

    QByteArray bytes_;
    void* map_ = nullptr;
    std::size_t size_ = 0;
    mutable std::uintptr_t mark_ = 0;  // where pages were given back up to
};

// Calls go_on with consecutive pieces of text, each at most RecordBytes::kReleaseStep long, and
// gives each piece's pages back to file (when there is one) once it is done, until go_on returns
// false. For a search or a count over a whole text that must not keep it in memory whole.
template <class F>
void in_pieces(std::string_view text, const RecordBytes* file, F go_on) {
    for (std::size_t at = 0; at < text.size(); at += RecordBytes::kReleaseStep) {
        const std::string_view piece = text.substr(at, RecordBytes::kReleaseStep);
        const bool more = go_on(piece);
        if (file) file->release_before(piece.data() + piece.size());
        if (!more) return;
    }
}

// "name: not a record file (binary content)" when the text is binary; nothing otherwise.
void refuse_binary(const RecordText& text, const QString& name);

// The lines of a text one by one: CR LF, LF and CR each end a line, and a break at the very end
// starts no further line. A line holds no break.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    // The next line, or false at the end of the text.
    bool next(std::string_view& line);
    // Lines returned so far.
    std::size_t count() const { return count_; }
    // The text after the lines returned so far.
    std::string_view rest() const { return rest_; }

  private:
    std::string_view rest_;
    std::size_t count_ = 0;
    // The next line feed found ahead (the end of the text when there is none), so that a text
    // of CR breaks alone is not searched to its end for a line feed at every line.
    const char* next_lf_ = nullptr;
};

// How many line feeds text holds (eight bytes at a time).
std::size_t count_line_feeds(std::string_view text);

// How many lines LineReader finds in text, counted without splitting it; with file, the text's
// RecordBytes, whose pages are given back behind the count.
std::size_t count_lines(std::string_view text, const RecordBytes* file = nullptr);

// Text as it stands inside a message: cut after 40 characters with "…", and bytes that are not
// UTF-8 shown as U+FFFD, between single quotes.
std::string quoted(std::string_view text);

// The lines of a record file's bytes, decoded as RecordText does.
QStringList record_lines(const QByteArray& bytes);

// The bytes of the regular file at path. A path that is not a regular file (a folder, a named
// pipe, a device, a socket) is refused before it is opened, so nothing ever waits for a writer
// on the other end of a pipe. Throws "Cannot open file \"%s\". %s" with the system's reason, or
// with "It is a named pipe, not a record file" and its like.
QByteArray read_file_bytes(const QString& path);

// The same check and read with the batch program's messages: "path: is a folder, not a record
// file", "path: cannot open: reason", "path: cannot read: reason".
QByteArray read_record_bytes(const QString& path);
// The same, the file mapped where it can be.
RecordBytes map_record_bytes(const QString& path);

// The samples of a record file's text, one value per line: every line converted with the
// text-to-real conversion and this decimal separator. The first line that is no number is
// refused as "name:line: 'text' is not a valid floating point value" (a value beyond the double
// range: "name:line: Floating point overflow"). Counts the lines converted in control and stops
// with Cancelled when asked to.
std::vector<double> record_values(const RecordText& text, std::string_view separator,
                                  const QString& name, RunControl* control = nullptr);

}  // namespace vannoque

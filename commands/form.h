// The main window as the commands see it: text fields by component name, the method selector,
// the page control, the five images and the two file dialogs. The window implements it; tests
// put a plain object in its place, so every command runs without a display.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "chart_reading.h"
#include "record_readers.h"
#include "run_control.h"

namespace vannoque {

enum class Field {
    Edit1,
    Edit2,
    Edit3,
    Edit4,
    Edit5,
    Edit6,
    Edit7,
    Edit8,
    Edit9,
    Edit10,
    Edit11,
    Edit12,
    Edit13,
    Edit14,
    Edit15,
    Edit16,
};

enum class Image { Image1, Image2, Image3, Image4, Image5 };

// What an export writes, so that the save dialog can suggest a name for it.
enum class ExportKind { TimeHistory, Spectrum };

// Tab indices of PageControl1.
inline constexpr int kTimeHistoryPage = 0;
inline constexpr int kSpectrumPage = 1;

class Form {
  public:
    virtual ~Form() = default;

    // The whole text of a field as shown, nothing trimmed.
    virtual QString text(Field field) const = 0;
    virtual void setText(Field field, const QString& text) = 0;

    // The decimal separator of the user's regional settings, for every number read or written.
    virtual std::string decimalSeparator() const = 0;

    // ComboBox1's selected index: 0 Duhamel, 1 Nigam.
    virtual int methodIndex() const = 0;

    virtual void showPage(int tabIndex) = 0;

    // The caption above a chart, set when the chart is drawn to say what it holds.
    virtual void setCaption(Image image, const QString& caption) = 0;

    // Whether the spectrum charts are drawn on a logarithmic period axis.
    virtual bool logPeriodAxis() const = 0;

    // The image's raster, created at the control's size the first time it is asked for. The
    // control shows whatever is drawn on it.
    virtual QImage& canvas(Image image) = 0;

    // What a chart shows, handed over right after it was drawn. Asking for an image's canvas
    // forgets what the image showed before, so a drawing that fails leaves nothing to read.
    virtual void keepReading(Image image, ChartReading reading) = 0;

    // OpenDialog1 and SaveDialog1, run modally: the chosen full path, or nothing on cancel.
    virtual std::optional<QString> askOpenPath() = 0;
    virtual std::optional<QString> askSavePath(ExportKind kind) = 0;

    // The record file at path has become the workspace's record (the import took all of it).
    virtual void recordImported(const QString& path) { (void)path; }

    // The questions of an import, run modally. The unit of a file that states none (plain,
    // two-column): the one chosen, or nothing on cancel; the window offers the one chosen last.
    // The channel of a file of several: its index among channels, offered selected first, or
    // nothing on cancel. A form that cannot ask takes mm/s², the unit of the window's own record
    // file, and the channel offered.
    virtual std::optional<Units> askUnits(const QString& path) {
        (void)path;
        return Units::MillimetresPerS2;
    }
    virtual std::optional<int> askChannel(const QString& path, const QStringList& channels,
                                          int offered) {
        (void)path;
        (void)channels;
        return offered;
    }
    // What the record an import is taking is, for the record line: "knet, AOM001 EW, gal" and
    // in full "K-NET/KiK-net ASCII, AOM001 EW, gal" (record_description); called before
    // recordImported.
    virtual void recordDescribed(const QString& name, const QString& description,
                                 const QString& inFull) {
        (void)name;
        (void)description;
        (void)inFull;
    }
    // A warning on the record just imported (an implausible PGA): the import stands.
    virtual void warn(const QString& text) { (void)text; }

    // The line of the record's measures on the time-history page (record_measures.h), computed
    // with the record and the time step the window holds now.
    virtual void showMeasures(const QString& line) = 0;

    // Runs a computation that may take long and throws whatever it throws, Cancelled included.
    // The window runs it on a worker thread, repaints meanwhile and takes no input; once it has
    // run longer than a moment it shows how far it has got (control.done of control.total, each
    // a `unit`, "Step" or "Period") with a Cancel button that sets control.cancel. A Cancel
    // throws Cancelled even when it came after the computation's last look at the flag, so the
    // caller makes the result its own only after compute has returned. The computation reads
    // the workspace and changes nothing; the fields are read before and drawn after.
    virtual void compute(const QString& unit, const std::function<void(RunControl&)>& work) = 0;
};

}  // namespace vannoque

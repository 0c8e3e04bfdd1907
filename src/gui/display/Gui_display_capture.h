#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <QString>

class QFile;

namespace fulmora {

class cDevKL790s;

// Whether the controller holds the vehicle's passport: make, model, a full VIN, both dates and the
// mileage. Firmware without a passport counts as complete. Reads only the tree, not the data
// transfer window's edits.
bool isVehicleDataComplete(const cDevKL790s& snapshot);

// The open capture log file, and the grapher feed kept the same way. The header goes to a private
// temporary file beside the chosen path, which is renamed into place once the header is complete,
// so a failed start leaves the chosen path as it was; the data lines are appended to the same open
// file, each flushed, so other programs can read a running log. UI thread only.
class cCaptureLog {
public:
    cCaptureLog();
    ~cCaptureLog();

    // Writes `header` and renames the file over `path`; the error text (untranslated system text,
    // naming nothing) when that fails, nothing then left open or changed.
    std::optional<QString> open(const QString& path, std::string_view header);
    // Appends and flushes one line; false when the write failed (the file stays open).
    bool append(std::string_view line);
    void close();
    bool isOpen() const;
    QString path() const { return openPath; }

private:
    std::unique_ptr<QFile> file;
    QString openPath;
};

}  // namespace fulmora

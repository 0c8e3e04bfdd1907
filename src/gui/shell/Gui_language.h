#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace fulmora {

// The program-wide language: the list the main window offers, and the switch of every window, the
// configuration window's lists, the OBD adapter's library and the trouble-code table to one
// language. The main window owns the choice; this unit does the switching. UI thread only.

struct sLanguage {
    std::string code;
    std::string name;   // empty until probed
};

// The selectable languages: {"en", "English"} first, then one entry per catalogue the translation
// layer reports ("pl.mo" gives "pl"; no duplicate test), then one per marker file "<code>.lc" of the
// working folder's "locale" folder whose code is not yet listed (case-folded; folders skipped).
std::vector<sLanguage> buildLanguageList(const QStringList& catalogues, const QString& markerFolder);
// The display name to select for the stored language `wanted`: "English" for "en", else the name of
// the first entry after the first whose code is `wanted`; nothing when none matches.
std::optional<QString> nameForLanguage(const std::vector<sLanguage>& languages, const std::string& wanted);

// The name the language list gives English.
inline constexpr const char* kEnglishName = "English";

// What the language steps do outside the windows. The program's defaults: the vendor library
// (setLanguage then load, one attempt), the trouble-code text table, and stopping the OBD worker
// (gObdDaemon: stop within 200 ms, delete; answers whether one ran).
struct sLanguageServices {
    std::function<bool(const std::string&)> loadVendorLibrary;
    std::function<bool(const std::string&)> loadDtcTable;
    std::function<bool()> stopObdWorker;
};
sLanguageServices programLanguageServices();
// Tries `code`, then "en", then "pl"; the answer of the last attempt.
bool loadInFallbackOrder(const std::function<bool(const std::string&)>& load, const std::string& code);

// Switches the translation layer to `code` and retranslates every open window that follows the
// language. The configuration window's port choices and OBD lists are refilled in the new language
// and keep their selection, set without change events, so no connection restarts.
void retranslateWindows(const std::string& code);
// The language steps after the windows, best effort: a failure ends them quietly and leaves the
// steps after it undone. The OBD worker is stopped, since it may be inside the vendor library that
// is reloaded in `code`; then the trouble-code table, the stored language, and the OBD adapter
// started again through the configuration window when a worker ran.
void switchOuterLanguage(const std::string& code, const sLanguageServices& services);

}  // namespace fulmora

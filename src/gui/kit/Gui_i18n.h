#pragma once

#include <functional>

#include <QChar>
#include <QString>
#include <QStringList>

#include "runtime/Bs_design_text.h"

class QComboBox;
class QObject;

namespace fulmora {

// The translation layer over GNU gettext. Catalogues are <locale folder>/<lang>/LC_MESSAGES/
// <domain>.mo, compiled from the .po sources at build time; the program's texts live in the
// domain "default" and their English wording is the message id. It works whatever the process
// locale is: glibc ignores LANGUAGE while LC_MESSAGES is "C" or "POSIX", so switching a language
// moves LC_MESSAGES to "C.UTF-8" in that case. All of it runs on the UI thread.

// The folder holding the catalogues; programFolder() + "/locale" unless set.
QString localeFolder();
void setLocaleFolder(const QString& folder);

// Window design texts and the texts the calibration procedures show are marked with designText
// (runtime/Bs_design_text.h). The template is refreshed with this command, given on one line:
//   xgettext --keyword=translate --keyword=designText --add-comments=TRANSLATORS --from-code=UTF-8
//     --keyword=setTranslatedText:2 --package-name=Fulmora -o locale/default.pot
//     src/gui/*/*.{h,cpp} src/calib/*.{h,cpp} src/program/*.cpp

// The message whose translation is a catalogue's language name, looked up in the domain "".
// TRANSLATORS: the name of this catalogue's language as its speakers write it ("Polski").
constexpr const char* kLanguageNameMessage = designText("language-name");

// The text in the current language (the message id itself when no catalogue has it).
QString translate(const char* text);
QString translate(const QString& text);
// Lookup in a named domain; the empty name means the default domain, so looking up
// "language-name" there gives the current language's display name (or "language-name").
QString translateInDomain(const QString& domain, const char* text);

// Switches every later lookup to `code` ("pl", "pl_PL", "en"); "en" shows the message ids.
void useLanguage(const QString& code);
// The language in use: the last one switched to, else taken from LANGUAGE, LC_ALL, LC_MESSAGES
// or LANG without its code set ("pl_PL"); "C" and "POSIX" read as "en".
QString currentLanguage();
// One entry "<code>.mo" per catalogue of `domain` found in the locale folder, sorted.
QStringList languageList(const QString& domain = QStringLiteral("default"));

// Translates a window's texts and remembers their originals: label, button, check-box and
// radio texts, group titles, combo items, tab titles, menu and action texts and the window
// title. Empty texts are neither remembered nor translated, so texts a window fills in later
// stay its own. Controls created afterwards are left alone. A combo item keeps its original in
// its own item data, under roles far above Qt::UserRole, so it stays with the item wherever the
// window inserts, removes or moves items; tab titles are kept by position.
void translateComponent(QObject* window);
// Translates again, into the current language, every text the layer gave a control (a remembered
// original or a text set below), with every control's signals blocked so no change handler runs.
// A text the window has written itself since then (a value, a state, a status) is the window's
// and stays as it is, whatever the language; so does a combo item the window put in, while the
// items that still show an original follow the language. Items keep their data and selection.
void retranslateComponent(QObject* window);

// A text an operation shows that is made of messages ("errors loaded", "connected (ttyUSB0)"):
// the control (label, button, group box or action) shows compose() now, and every later
// retranslation shows compose() again, in the new language, for as long as the control still
// shows what compose gave it last. compose is kept with the control, so it must not refer to
// anything that may be gone by then.
void setComposedText(QObject* control, std::function<QString()> compose);
// setComposedText for the translation of `message` followed by `tail`, which is not translated.
void setTranslatedText(QObject* control, const char* message, const QString& tail = {});
// Replaces a combo box's items with the translations of `messages`, no item selected and no
// change handler run, and keeps them as the box's originals; items that are no messages (names,
// numbers) come out as they went in.
void setTranslatedItems(QComboBox* box, const QStringList& messages);

// The program's decimal separator: the second character of zero formatted as "0.0" in the
// locale's number format, or ',' when that is not 3 characters long.
QChar decimalSeparator();
// A number for the screen: `decimals` places, halves rounded away from zero on the value's
// 15 significant digits (so 1.005 shows as 1.01), the program's decimal separator, no group
// separators and no minus sign on a result that shows as zero.
QString formatNumber(double value, int decimals);
// formatNumber with at least `integerDigits` digits before the separator, filled with leading
// zeros after any minus sign: the patterns "000" (45 -> "045") and "00.0" (9.6 -> "09.6") are
// formatNumberPadded(v, 3, 0) and formatNumberPadded(v, 2, 1).
QString formatNumberPadded(double value, int integerDigits, int decimals);
// Rewrites the items of a box designed with decimal commas ("0,5") with the program's decimal
// separator. The items are rebuilt in order and the selection is lost; callers select afterwards.
// Run it before the window's translateComponent, so the rewritten items are the originals.
void applyDecimalSeparator(QComboBox* box);

}  // namespace fulmora

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fulmora {

class cDevKL790s;

// The settings file (".kx9"): the tree's present values as INI text, enciphered whole with
// Blowfish under the key of [Config] SettingsKey, and sealed with a tag:
//
//     [ 8-byte IV ][ the text, padded, in CBC mode: whole 8-byte blocks ][ 32-byte tag ]
//
// The tag is HMAC-SHA256 over everything before it, under a key derived from the settings key (its
// HMAC of a fixed label), so the cipher and the check never share a key. It is checked, in constant
// time, before a byte is deciphered: a file whose check fails was damaged or written under another
// key, and nothing of it is read; a file without a tag fails the same way. A file too short to hold
// an IV, a block and a tag, or whose cipher text is not whole blocks, is not one of ours. Files of
// other programs cannot be read: their key, cipher mode and padding are not ours.
//
// The files written before the seal are the older format, [ IV ][ padded text ], with
// no tag. A load (openSettings) still takes them, but only as what they are: a file whose seal does
// not check is tried whole as that format, and it is one when the whole file deciphers with valid
// padding and its text is whole (isWholeSettingsText); the caller must then ask the fitter before it
// loads anything of it, since damage to such a file cannot be detected. A sealed file never passes
// for one: deciphered whole, its own padding bytes (control characters) stay inside the text and
// its tag's bytes end it as noise, and what remains of a sealed file cut short has lost its padding
// or its length; only one cut exactly at the tag leaves a file of the old format, which nothing can
// tell from one written before the seal.
//
// The text: one section per container path ("[config.engine]"; the root's own leaves under
// "[root]"), one key per present leaf named as the tree names it, the value its items as decimal
// integers separated by commas, in row order. The passwords are never written. Two keys carry
// other names: controller.dummy2 is "Tgwzm" and simul.dummy "Dummy". Lines end with CR LF; names
// compare without regard to case, as in the program's ini file.
//
// Loading takes the settings only: everything under config, calib, algorithm and passport, the
// three drive records, Tgwzm and Dummy; the company block controller.about only where the save
// stores it, with both the file's and the target's firmware from 1100000 on (below, that field may
// hold something else); with no controller connected also the file's software version, identifier
// and hardware version. Never loaded are what the live-data daemon reads (liveDataElements: the
// controller's own readings and counters), the command, status and phase of the controller's idle
// calibration (calib.autoCalib.step, status, phase), and the command bytes outside those subtrees:
// the device daemon sends every value that changed, so a loaded command would reach the controller
// as a command, and a loaded reading would overwrite the controller's own.
//
// K (calib.autoCalib.k) is held in the firmware's fixed point (kScale). A file of the other scale
// has its K converted to the nearest value of the target's scale, which differs from the file's K
// by at most half a thousandth, below what any screen shows; a K that the target's 16 bits cannot
// hold refuses the file.
//
// No Qt, no lock: the caller hands in private trees and copies into the shared one under its lock.

// [Config] SettingsKey as bytes: nothing for an odd count of digits, a character that is no
// hexadecimal digit, or a length outside 4 to 56 bytes.
std::optional<std::vector<std::uint8_t>> settingsKeyBytes(std::string_view hexDigits);

// The INI text of every present leaf of `tree`, the passwords left out.
std::string settingsText(const cDevKL790s& tree);

enum class eSettingsRefusal {
    kNone,
    kNoSettings,      // not ours: no room for a tag, or no [controller] softwareVer that is a number
    kDamaged,         // the tag does not check: damaged, or written under another key
    kBadValue,        // a loadable key whose value is not its leaf's count of in-range integers
    kRepeatedKey,     // a loadable key given twice
    kUnconvertible,   // a K that the target's scale cannot hold
};

struct sSettingsLoad {
    eSettingsRefusal refusal = eSettingsRefusal::kNone;
    // "section.key" of the refused value.
    std::string badKey;
    unsigned softwareVer = 0;
    // Positions among every leaf of the tree in tree order, absent ones too, of the values the file
    // gave; a load copies exactly these.
    std::vector<std::size_t> leaves;
};

// Reads a settings text into `staging`, a private copy of the tree whose controller.softwareVer is
// the target's firmware. With `takeIdentity` the copy first takes the file's software version as
// its layout and target, and the identity is loaded too. Keys of absent leaves and unknown sections
// and keys are passed over (files of other firmware). A refused text may leave `staging` half
// written; the caller drops it then.
sSettingsLoad parseSettingsText(std::string_view text, cDevKL790s& staging, bool takeIdentity);

// Copies the values a load gave from `staging` into `target` (the caller holds target's lock).
void copyLoadedSettings(const cDevKL790s& staging, cDevKL790s& target, const std::vector<std::size_t>& leaves);

// The file form under a key of settingsKeyBytes, and its text back: refused (kNoSettings or
// kDamaged, no text) unless the file is of our shape and its tag checks. Saving writes this form only.
std::vector<std::uint8_t> encipherSettings(std::string_view text, std::span<const std::uint8_t> key);
enum class eSettingsSeal {
    kSealed,    // the tag checked: written under this key as it stands
    kUnsealed,  // no tag that checks, but the whole file is the format of before the seal
};
struct sSettingsText {
    eSettingsRefusal refusal = eSettingsRefusal::kNone;
    std::string text;
    eSettingsSeal seal = eSettingsSeal::kSealed;
};
sSettingsText decipherSettings(std::span<const std::uint8_t> file, std::span<const std::uint8_t> key);

// Whether a text of a file without a seal is whole settings text: every line one that the writer
// (settingsText) writes, as the parser reads it, and the identity there. Precisely: the text is
// lines that each end in CR LF (as written) or LF (read the same); it holds no other control
// character than a tab and nothing outside printable ASCII. Blanks (space, tab) at either end of a
// line, inside a header's brackets, around '=' and around a value's items are passed over, as the
// parser does. A line is then empty; or a section header, "[" names "]", the names of letters and
// digits joined by single dots; or, once a header came, a key of letters and digits, "=" and a value
// of one or more decimal integers (a '-' allowed before the digits) separated by commas. Among them
// [controller] holds softwareVer whose value is one unsigned 32-bit number. Comments, lines without
// '=', text after a header's ']', quotes, empty values and keys before any header are not ours.
bool isWholeSettingsText(std::string_view text);

// A file as a load reads it: sealed as decipherSettings answers it; a file that fails there is tried
// whole as the format of before the seal, and is kUnsealed with its text when the whole file
// deciphers with valid padding and its text isWholeSettingsText. Anything else keeps the sealed
// reading's refusal (kNoSettings or kDamaged), no text.
sSettingsText openSettings(std::span<const std::uint8_t> file, std::span<const std::uint8_t> key);

// A capture log's first line holds a settings file: "; " and then each byte as two characters,
// the low nibble first, each nibble plus 0x20. This reads `start`, the beginning of the file, up to
// the first CR or LF or its end. Nothing when it does not begin with "; ", when a line end or the
// end falls in place of a pair's second character, or when no line end comes within
// kMaxCaptureHeaderBytes though the file goes on.
inline constexpr std::size_t kMaxCaptureHeaderBytes = 1024 * 1024;
std::optional<std::vector<std::uint8_t>> decodeCaptureHeader(std::string_view start);

}  // namespace fulmora

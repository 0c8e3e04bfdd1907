#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace fulmora {

// Every file the program reads whole comes from outside (a USB stick, a folder a tool filled), and
// its size on disk says nothing for a device: a name that leads to /dev/zero reads without end, a
// FIFO blocks the opening until a writer comes. So a file is read only when it is a regular file
// once the links are followed, and never past its reader's limit plus one byte. Devices are never
// opened at all (opening a serial port alone would raise its lines); the type is checked again on
// the opened descriptor, so a name swapped in between cannot slip through, and the open does not
// wait for a FIFO's writer.

enum class eFileRefusal {
    kNone,
    kMissing,     // no such file, also behind a link that leads nowhere
    kNotRegular,  // a folder, a device, a FIFO or a socket, also behind a link
    kTooLarge,    // more bytes than the reader's limit
    kUnreadable,  // could not be opened or read: `error` says why
};

struct sFileBytes {
    eFileRefusal refusal = eFileRefusal::kNone;
    std::error_code error;  // with kMissing and kUnreadable
    std::string bytes;      // empty unless read
};

// The whole file, refused when it holds more than `limit` bytes.
sFileBytes readWholeFile(const std::filesystem::path& path, std::size_t limit);
// The file's first `count` bytes, or all of a shorter file; a longer file is no refusal.
sFileBytes readFileStart(const std::filesystem::path& path, std::size_t count);

}  // namespace fulmora

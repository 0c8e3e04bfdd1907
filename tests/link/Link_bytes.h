#pragma once

#include <vector>

#include "link/Cm_data_buf.h"

namespace fulmora::testing {

// Bytes as the link tests write them down, and their conversions to and from the link's buffer.
using tBytes = std::vector<unsigned char>;

inline tBytes bytesOf(const cDataBuf& buf) { return {buf.view().begin(), buf.view().end()}; }
inline cDataBuf bufOf(const tBytes& bytes) { return cDataBuf(bytes.data(), static_cast<unsigned>(bytes.size())); }

}  // namespace fulmora::testing

#include "device/Dev_kl790s_ds.h"

namespace fulmora {

// Every child is a member built by its initialiser; the root part comes first, with no name and no
// parent, so the members register with it in declaration order.
cDevKL790s::cDevKL790s() = default;

cDevKL790s::~cDevKL790s() = default;

int kScale(std::uint32_t softwareVer)
{
    constexpr std::uint32_t kFirstThousandths = 10900;
    return softwareVer >= kFirstThousandths ? 1000 : 1024;
}

}  // namespace fulmora

// schema_dump [version]: prints the controller's memory layout for a firmware version, one present
// element a line (protocol address, image offset, bytes, dotted name), for comparing with the
// simulator's `controller_schema.py <version>`. Without a version: a fresh tree, every leaf present.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/Dev_kl790s_ds.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;

namespace {

void dump(const cTreeMapChunk& chunk, const unsigned char* image)
{
    std::vector<unsigned> path;
    chunk.path(path);
    path.resize(3, 0);
    std::printf("%u.%u.%u\t%ld\t%u\t%s\n", path[0], path[1], path[2], long(chunk.data() - image), chunk.length(),
                chunk.element()->fullName().c_str());
    for (const auto& child : chunk.children()) dump(*child, image);
}

}  // namespace

int main(int argc, char** argv)
{
    cDevKL790s tree;
    if (argc > 1) {
        char* end = nullptr;
        const unsigned long version = std::strtoul(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || version > 0xFFFFFFFFul) {
            std::fprintf(stderr, "usage: schema_dump [firmware version]\n");
            return 2;
        }
        tree.setVersion(unsigned(version));
    }
    cTreeMap map(&tree);
    map.build();
    std::printf("address\toffset\tbytes\telement\n");
    for (const auto& child : map.rootChunk()->children()) dump(*child, map.image());
    std::printf("# image %u bytes\n", map.imageSize());
    return 0;
}

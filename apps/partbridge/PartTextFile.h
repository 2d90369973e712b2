// Reading a whole text part (.3d) into a part tree for the export: the part
// header (thickness and placement frame), then one flange block after
// another, each linked under the first flange read with its parent id and
// given back its stored fold state.
#pragma once
#include <cstdio>
#include <string>

class Part;

namespace partbridge {

// 1 when the file was read to its end or to a closing brace; 0 for a
// missing file or part, a bad header, a block that cannot be read, a flange
// whose parent id names no flange read before it, or one the part cannot
// create (`why` says which). The flanges made before a fault stay in the
// part. There is no limit on the number of flanges.
int ReadPartFile(Part* part, std::FILE* file, std::string* why = nullptr);

}  // namespace partbridge

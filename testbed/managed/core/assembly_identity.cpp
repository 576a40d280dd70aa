// Identity of one interop assembly: compiled into each of them with its own
// TB_ASSEMBLY_NAME. The runtime attaches an assembly file only under this
// name, as the loader refuses a file whose assembly is not the one asked for.
#include "core.hpp"

#ifndef TB_ASSEMBLY_NAME
#error "TB_ASSEMBLY_NAME must name the assembly"
#endif

const char* tbm::own_assembly_name() { return TB_ASSEMBLY_NAME; }

// The drawing module's generic callback tables, one per element type of its
// generic collection instantiations.
#include "py_generic_hooks.h"

namespace {

// Null-terminated; element tables join as the instantiations are added.
void** m_all_py_generic_callbacks[] = {
    nullptr,
};

}  // namespace

void*** get_all_pygn_generic_callbacks() {
    return m_all_py_generic_callbacks;
}

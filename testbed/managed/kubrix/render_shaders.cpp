// Part of the 3D interop assembly.
// The chaining writers of the render namespace, where they do more than the
// generated stubs: every form of a descriptor set updater's `Bind` and of a
// push constant's `Write` and `Commit` answers the writer itself (a new
// handle to the same object), so that calls chain; a result scripted for
// "Bind", "Write" or "Commit" is answered as the generated stubs answer it.
#include <cstdint>

#include "core.hpp"
#include "stubs.hpp"

namespace {

const char kUpdaterType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render.WrpCs_Descript_E2836DCF";
const char kPushConstantType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render.WrpCs_PushCons_48F773D6";

// One chaining call of `entry` ("call_NNN_<Method>"), logged with its
// arguments; the writer comes back unless the call threw.
template <typename... Args>
void* chained(const char* type, const char* entry, void* self, const Args&... arguments) {
    tbm::Call call(type, entry, self, arguments...);
    if ((call.threw() && !tbs::despite_throw(type, entry)) || !tbm::require_live(self))
        return nullptr;
    return tbs::result_self(type, entry + sizeof "call_000_" - 1, self);
}

int64_t logged(int32_t value) { return value; }
double logged(float value) { return value; }

void* call_000_Bind(void* self, const void* buffer, int32_t offset, int32_t size) {
    return chained(kUpdaterType, "call_000_Bind", self, tbs::VarArg{buffer}, logged(offset),
                   logged(size));
}

void* call_001_Bind(void* self, const void* buffer) {
    return chained(kUpdaterType, "call_001_Bind", self, tbs::VarArg{buffer});
}

void* call_002_Bind(void* self, int32_t binding, const void* buffer) {
    return chained(kUpdaterType, "call_002_Bind", self, logged(binding), tbs::VarArg{buffer});
}

void* call_003_Bind(void* self, int32_t binding, const void* buffer, int32_t offset,
                    int32_t size) {
    return chained(kUpdaterType, "call_003_Bind", self, logged(binding), tbs::VarArg{buffer},
                   logged(offset), logged(size));
}

void* call_004_Bind(void* self, const void* texture) {
    return chained(kUpdaterType, "call_004_Bind", self, tbs::VarArg{texture});
}

void* call_005_Bind(void* self, int32_t binding, const void* texture) {
    return chained(kUpdaterType, "call_005_Bind", self, logged(binding), tbs::VarArg{texture});
}

TB_BINDING_OVERRIDE(kUpdaterType, {
    {"call_000_Bind", tbm::entry<&call_000_Bind>()},
    {"call_001_Bind", tbm::entry<&call_001_Bind>()},
    {"call_002_Bind", tbm::entry<&call_002_Bind>()},
    {"call_003_Bind", tbm::entry<&call_003_Bind>()},
    {"call_004_Bind", tbm::entry<&call_004_Bind>()},
    {"call_005_Bind", tbm::entry<&call_005_Bind>()},
});

void* call_000_Write(void* self, const void* mat) {
    return chained(kPushConstantType, "call_000_Write", self, tbs::VarArg{mat});
}

void* call_001_Write(void* self, int32_t n) {
    return chained(kPushConstantType, "call_001_Write", self, logged(n));
}

void* call_002_Write(void* self, float f) {
    return chained(kPushConstantType, "call_002_Write", self, logged(f));
}

void* call_003_Write(void* self, const void* vec) {
    return chained(kPushConstantType, "call_003_Write", self, tbs::VarArg{vec});
}

void* call_004_Write(void* self, const void* vec) {
    return chained(kPushConstantType, "call_004_Write", self, tbs::VarArg{vec});
}

void* call_005_Write(void* self, float x, float y, float z, float w) {
    return chained(kPushConstantType, "call_005_Write", self, logged(x), logged(y), logged(z),
                   logged(w));
}

void* call_000_Commit(void* self, int32_t stage, const void* command_list) {
    return chained(kPushConstantType, "call_000_Commit", self, logged(stage),
                   tbs::VarArg{command_list});
}

TB_BINDING_OVERRIDE(kPushConstantType, {
    {"call_000_Write", tbm::entry<&call_000_Write>()},
    {"call_001_Write", tbm::entry<&call_001_Write>()},
    {"call_002_Write", tbm::entry<&call_002_Write>()},
    {"call_003_Write", tbm::entry<&call_003_Write>()},
    {"call_004_Write", tbm::entry<&call_004_Write>()},
    {"call_005_Write", tbm::entry<&call_005_Write>()},
    {"call_000_Commit", tbm::entry<&call_000_Commit>()},
});

}  // namespace

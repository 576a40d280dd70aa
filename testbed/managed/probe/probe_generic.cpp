// Generic enumerable helpers of the runtime probe's assembly, for the tests
// of the IEnumerable argument converters: over Vector2 elements
// "btp_IsAssignable" alone, over Vector3 elements "GetEnumerator" and
// "btp_IsAssignable"; a managed array of the element is assignable.
#include "generic_arrays.hpp"

namespace {

const char kVector2s[] = "Korvex.Kubrix.Utilities.Vector2[]";
const char kVector3s[] = "Korvex.Kubrix.Utilities.Vector3[]";
const char kVector2Enumerable[] = "Korvex.Marlux.Generic.SiApiEnumerable_9F9569E6";
const char kVector3Enumerable[] = "Korvex.Marlux.Generic.SiApiEnumerable_361B67C0";

TB_BINDING_CLASS(kVector2Enumerable,
                 {{"btp_IsAssignable",
                   tbm::entry<&TypeHelpers<kVector2Enumerable, kVector2s>::IsAssignable>()}});
TB_BINDING_CLASS(kVector3Enumerable,
                 {{"GetEnumerator", tbm::entry<&tbg::GetEnumerator<kVector3Enumerable>>()},
                  {"btp_IsAssignable",
                   tbm::entry<&TypeHelpers<kVector3Enumerable, kVector3s>::IsAssignable>()}});
TB_MANAGED_TYPE(kVector2s, "System.Array", nullptr, TB_KIND_OBJECT);
TB_MANAGED_TYPE(kVector3s, "System.Array", nullptr, TB_KIND_OBJECT);

}  // namespace

// Curves and end points of the 3D interop assembly, where they do more than
// the generated stubs:
// - a composite curve keeps its segments in its List of segments
//   ("Segments", made on first need): add_segment appends a new segment
//   holding the curve and the direction it was given;
// - an end point made from a point is a Cartesian point ("IsCartesianPoint",
//   "AsPoint"); one made from a value, from degrees or from radians holds the
//   value in radians ("AsValue");
// - a NURBS curve is sampled along the x axis: the point at parameter u is
//   (u, 0, 0, 1); evaluate(steps) gives the points at `steps` parameters
//   spread evenly over [0, 1], and raises ArgumentOutOfRangeException for a
//   negative count (OutOfMemoryException past kMaxSamples points).
#include <cstdint>
#include <string>

#include "core.hpp"
#include "generic_control.h"
#include "stubs.hpp"

namespace {

constexpr int32_t kMaxSamples = 1 << 16;

const char kCompositeType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_Composit_B51475D0";
const char kSegment[] = "Korvex.Kubrix.Entities.CompositeCurve+Segment";
const char kSegments[] = "40FCDDB9";
const char kEndPointType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_EndPoint_5C0B1B93";
const char kEndPoint[] = "Korvex.Kubrix.Entities.EndPoint";
const char kNurbsType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_NurbsCur_4078E388";
const char kVector4[] = "Korvex.Kubrix.Utilities.Vector4";
const char kVector4s[] = "29B75A02";
const double kPi = 3.14159265358979323846;

void call_000_AddSegment(void* self, void* curve, bool same_direction) {
    tbm::Call call(kCompositeType, "call_000_AddSegment", self, curve, same_direction);
    if (call.threw() || !tbm::require_live(self)) return;
    void* list = tb_prop_kind(self, "Segments") == TB_VAL_OBJECT ? tb_prop_object(self, "Segments")
                                                                  : nullptr;
    if (!list) {
        list = tbg_list_new(kSegments, 0);
        tbs::put_object(self, "Segments", list);
    }
    void* segment = tb_object_new(kSegment, 0);
    tbs::put_object(segment, "Curve", curve);
    tbs::put(segment, "SameDirection", same_direction);
    const int64_t count = tbs::get_int(list, "#count");
    tbs::put_object(list, ("#" + std::to_string(count)).c_str(), segment);
    tbs::put(list, "#count", count + 1);
    tb_handle_free(segment);
    tb_handle_free(list);
}

// A new end point holding a value in radians.
void* end_point_value(double radians) {
    void* self = tb_object_new(kEndPoint, 0);
    tbs::put(self, "AsValue", radians);
    tbs::put(self, "IsCartesianPoint", false);
    return self;
}

void* ctor_000_EndPoint(const void* point) {
    tbm::Call call(kEndPointType, "ctor_000_EndPoint", tbs::VarArg{point});
    if (call.threw() && !tbs::despite_throw(kEndPointType, "ctor_000_EndPoint")) return nullptr;
    void* self = tb_object_new(kEndPoint, 0);
    tbs::put_struct(self, "AsPoint", point);
    tbs::put(self, "IsCartesianPoint", true);
    return self;
}

void* ctor_001_EndPoint(double v) {
    tbm::Call call(kEndPointType, "ctor_001_EndPoint", v);
    if (call.threw() && !tbs::despite_throw(kEndPointType, "ctor_001_EndPoint")) return nullptr;
    return end_point_value(v);
}

void* call_000_FromDegree(double degree) {
    tbm::Call call(kEndPointType, "call_000_FromDegree", degree);
    if (call.threw() && !tbs::despite_throw(kEndPointType, "call_000_FromDegree")) return nullptr;
    return end_point_value(degree * kPi / 180.0);
}

void* call_000_FromRadian(double radian) {
    tbm::Call call(kEndPointType, "call_000_FromRadian", radian);
    if (call.threw() && !tbs::despite_throw(kEndPointType, "call_000_FromRadian")) return nullptr;
    return end_point_value(radian);
}

void* point_at(double u) {
    void* point = tb_object_new(kVector4, 0);
    tbs::put(point, "x", u);
    tbs::put(point, "y", 0.0);
    tbs::put(point, "z", 0.0);
    tbs::put(point, "w", 1.0);
    return point;
}

void* call_000_Evaluate(void* self, int32_t steps) {
    tbm::Call call(kNurbsType, "call_000_Evaluate", self, steps);
    if ((call.threw() && !tbs::despite_throw(kNurbsType, "call_000_Evaluate")) ||
        !tbm::require_live(self))
        return nullptr;
    if (tb_scripted_result(kNurbsType, "Evaluate") != nullptr)
        return tbs::result_array(kNurbsType, "Evaluate", kVector4s);
    if (steps < 0) {
        tbm::raise("System.ArgumentOutOfRangeException", "The number of steps is negative.");
        return nullptr;
    }
    // Each point is a managed object of its own here: past kMaxSamples the
    // stand-in reports running out of memory rather than allocating.
    if (!tbm::require_room(steps, kMaxSamples))
        return nullptr;
    void* array = tbg_array_new(kVector4s, steps);
    for (int32_t i = 0; i < steps; ++i) {
        void* point = point_at(steps > 1 ? static_cast<double>(i) / (steps - 1) : 0.0);
        tbg_array_set_object(array, i, point);
        tb_handle_free(point);
    }
    return array;
}

void* call_000_EvaluateAt(void* self, double u) {
    tbm::Call call(kNurbsType, "call_000_EvaluateAt", self, u);
    if ((call.threw() && !tbs::despite_throw(kNurbsType, "call_000_EvaluateAt")) ||
        !tbm::require_live(self))
        return nullptr;
    return point_at(u);
}

TB_BINDING_OVERRIDE(kCompositeType, {{"call_000_AddSegment", tbm::entry<&call_000_AddSegment>()}});
TB_BINDING_OVERRIDE(kEndPointType, {
    {"ctor_000_EndPoint", tbm::entry<&ctor_000_EndPoint>()},
    {"ctor_001_EndPoint", tbm::entry<&ctor_001_EndPoint>()},
    {"call_000_FromDegree", tbm::entry<&call_000_FromDegree>()},
    {"call_000_FromRadian", tbm::entry<&call_000_FromRadian>()},
});
TB_BINDING_OVERRIDE(kNurbsType, {
    {"call_000_Evaluate", tbm::entry<&call_000_Evaluate>()},
    {"call_000_EvaluateAt", tbm::entry<&call_000_EvaluateAt>()},
});

}  // namespace

/*
 * Serialises an event's base fields: to_json writes action, extend, result and reason, and
 * fromJson reads the same four keys, while category, set only by the constructor, stays out of
 * both.
 */
#include "TrackLib/INAction.h"

#include <utility>

#include "json/JsonUtils.h"

namespace PRX_TRACK_DELEGATE {

// Both strings are taken by value and moved in, so a caller passing temporaries pays no copy.
INAction::INAction(std::string category, std::string action)
    : category(std::move(category)), action(std::move(action)) {}

INAction::~INAction() = default;

json INAction::toJson() const { return model_to_json_value(*this); }

bool INAction::fromJson(const json& value) {
    n11::ReadMember(value, "action", action);
    n11::ReadMember(value, "extend", extend);
    n11::ReadMember(value, "result", result);
    n11::ReadMember(value, "reason", reason);
    return true;
}

void to_json(json& out, const INAction& event) {
    out["action"] = event.action;
    out["extend"] = event.extend;
    out["result"] = event.result;
    out["reason"] = event.reason;
}

}  // namespace PRX_TRACK_DELEGATE

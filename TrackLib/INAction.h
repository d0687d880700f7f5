// The base of every analytics event of the installer.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace PRX_TRACK_DELEGATE {

// One analytics event: its category (the event name of the report, never
// serialised), action, extend, result and reason. The code that performs a
// step builds a concrete event with std::make_shared, may set extend, result
// and reason, and hands it to the tracking manager; afterwards nobody changes
// it, so a report task may read it on another thread.
class INAction {
public:
    INAction(std::string category, std::string action);
    virtual ~INAction();

    // The event as a JSON object, members in key order: "action", "extend",
    // "reason", "result" and those of the derived class. A member that cannot
    // be written is logged and left out.
    [[nodiscard]] virtual nlohmann::json toJson() const;
    // Reads "action", "extend", "result" and "reason" where they are present
    // and not null; always true. A member of another type throws the JSON
    // library's type error, leaving the fields read before it changed.
    virtual bool fromJson(const nlohmann::json& value);

    std::string category;
    std::string action;
    std::string extend;
    int32_t result = 0;
    std::string reason;
};

// The member writer of the base fields.
void to_json(nlohmann::json& out, const INAction& event);

}  // namespace PRX_TRACK_DELEGATE

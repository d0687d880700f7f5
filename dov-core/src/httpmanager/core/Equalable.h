// The identity base of the HTTP manager's requests.
#pragma once

#include <string>

namespace httpmgr {

// Something that names itself by one text; two objects with the same text
// stand for the same thing.
class Equalable {
public:
    virtual ~Equalable();
    [[nodiscard]] virtual std::string identity() const = 0;
};

}  // namespace httpmgr

// The track manager as the installer sees it.
#pragma once

#include <string>

namespace PRX_TRACK_DELEGATE {

// Reports analytics events to the log service and takes the reporting chain
// down at shut-down. report may run on several threads at once, also while
// release runs on another; an implementation keeps the two apart.
class ITrackManager {
public:
    virtual ~ITrackManager();

    // Hands one event (its name and compact JSON record) to the reporting
    // chain; false when nothing took it. Never waits for the network.
    virtual bool report(std::string name, std::string jsonText) = 0;
    // Takes the reporting chain down; true when there was one to take down.
    virtual bool release() = 0;
    // The id of this process's log session.
    [[nodiscard]] virtual std::string getLogSessionId() = 0;
    // Reserved for an extension point of the library; does nothing.
    virtual void attach(void* context);
};

}  // namespace PRX_TRACK_DELEGATE

// The analytics library's track manager.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <string>

#include "TrackLib/CommonEventExtraHeader.h"
#include "TrackLib/ITrackManager.h"
#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace httpmgr {
class HttpClientCurl;
class HttpManager;
}  // namespace httpmgr
namespace tqo {
namespace sls {
class SLSReporter;
}
}  // namespace tqo

// Copies the start-up header into the SDK configuration and builds the
// reporting chain: the core library's worker pool (in the keyed object store,
// under "ThreadPool"), the HTTP request manager with its libcurl client and
// the log-service reporter. Reports each event through the reporter and takes
// the chain down in release.
//
// Built and released on the thread that starts and stops analytics; report
// runs on any thread, several at once, also while release runs: release
// first turns new reports away, then waits for the reports that run, so a
// report keeps the reporter alive and whole until it returns. Release ends
// within about kReleaseBudget: every HTTP request of the chain that runs or
// starts meanwhile (the producers' token refreshes) is cut at that deadline,
// the producers stop side by side, each sending for at most as long (their
// own stop time), and what they cannot send by then stays in their journals.
class TrackManager : public PRX_TRACK_DELEGATE::ITrackManager {
public:
    static constexpr std::chrono::milliseconds kReleaseBudget{2000};

    // Fills the SDK configuration and builds the chain; a failure shows only
    // in the log ("sls reporter init failed:%s").
    explicit TrackManager(const PRX_TRACK_DELEGATE::CommonEventExtraHeader& header);
    // Frees the members without taking the chain down.
    ~TrackManager() override;
    TrackManager(const TrackManager&) = delete;
    TrackManager& operator=(const TrackManager&) = delete;

    // Copies the header into tqo::Conf and applies it.
    static void initConf(const PRX_TRACK_DELEGATE::CommonEventExtraHeader& header);
    // Builds the chain unless it stands.
    void initReporter() EXCLUDES(reporterMutex_);

    // The reporter's answer; false without a reporter.
    bool report(std::string name, std::string jsonText) override EXCLUDES(reporterMutex_);
    // True when it took down a standing chain.
    bool release() override EXCLUDES(reporterMutex_);
    std::string getLogSessionId() override;

private:
    // Ends the count of a report that runs.
    void endReport() EXCLUDES(reporterMutex_);

    PULIB::Mutex reporterMutex_;
    // Signalled when the last running report ends.
    std::condition_variable reportsDone_;
    int runningReports_ GUARDED_BY(reporterMutex_) = 0;
    std::shared_ptr<httpmgr::HttpManager> httpManager_ GUARDED_BY(reporterMutex_);
    // The manager's client, which release gives its deadline.
    std::shared_ptr<httpmgr::HttpClientCurl> httpClient_ GUARDED_BY(reporterMutex_);
    std::shared_ptr<tqo::sls::SLSReporter> reporter_ GUARDED_BY(reporterMutex_);
    std::atomic<bool> inited_{false};
    const std::string persistentRootPath_;
};

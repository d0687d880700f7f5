/*
 * Runs the reporting chain of TrackManager. The constructor writes the header into the
 * process-wide tqo::Conf and then builds the chain under reporterMutex_. report copies the
 * reporter pointer and raises runningReports_ under that mutex, then calls the reporter unlocked.
 * release empties the members under the mutex and waits on reportsDone_ until runningReports_ is
 * zero. It then erases the shared pool and destroys the reporter's clients outside the lock.
 */
#include "TrackLib/TrackManager.h"

#include <exception>
#include <mutex>

#include "filelog/Timber.h"
#include "httpmanager/core/HttpClientCurl.h"
#include "httpmanager/core/HttpManager.h"
#include "tqo/common/Conf.h"
#include "tqo/sls/core/SLSReporter.h"
#include "utils/KVPool.h"
#include "utils/Nston.h"
#include "utils/ThreadPool.h"

namespace {

const char kPoolKey[] = "ThreadPool";
const char kAppId[] = "66889";
const char kChannelId[] = "self-orsand-1";

// The log-service region name of the installer's region code; "" for an
// unknown one.
std::string SdkRegionOf(const std::string& region) {
    if (region == "cn") {
        return "orsand_official";
    }
    if (region == "global") {
        return "orsand_global";
    }
    if (region == "cindrath") {
        return "cindrath";
    }
    return {};
}

}  // namespace

TrackManager::TrackManager(const PRX_TRACK_DELEGATE::CommonEventExtraHeader& header)
    : persistentRootPath_(header.persistentRootPath) {
    initConf(header);
    initReporter();
}

TrackManager::~TrackManager() = default;

void TrackManager::initConf(const PRX_TRACK_DELEGATE::CommonEventExtraHeader& header) {
    const std::shared_ptr<tqo::Conf> conf = tqo::Conf::instance();
    conf->sdk_env = header.sdk_env;
    conf->lang = header.lang;
    conf->idfa = header.idfa;
    conf->sdk_region = SdkRegionOf(header.sdk_region);
    conf->app_version = header.app_version;
    // Built from the stored version: "1.2" gives "TQR/v1.2", and an empty version gives "TQR/v".
    conf->user_agent = "TQR/v" + conf->app_version;
    // The fixed channel is used; header.channel_id plays no part.
    conf->channel_id = kChannelId;
    conf->sdk_hosts = header.sdk_hosts;
    // The header's own host wins, else the first of sdk_hosts; with neither, conf->sdk_host keeps
    // whatever it held before.
    if (!header.sdk_host.empty()) {
        conf->sdk_host = header.sdk_host;
    } else if (!header.sdk_hosts.empty()) {
        conf->sdk_host = header.sdk_hosts.front();
    }
    conf->app_id = kAppId;
    conf->Apply();
}

void TrackManager::initReporter() {
    // Once a build has succeeded and set inited_, a further call builds nothing.
    if (inited_.load()) {
        return;
    }
    std::lock_guard<std::mutex> lock(reporterMutex_);
    try {
        n11::KVPool& store = *n11::nston::Get<n11::KVPool>();
        // The pool is shared through the keyed store: a second manager finds the first one's pool
        // under kPoolKey and uses the same object.
        std::shared_ptr<tqo::utils::ThreadPool> pool = store.Get<tqo::utils::ThreadPool>(kPoolKey);
        if (!pool) {
            pool = store.Make<tqo::utils::ThreadPool>(kPoolKey);
        }
        httpManager_ = std::make_shared<httpmgr::HttpManager>();
        httpManager_->setThreadPool(pool);
        pool.reset();  // the store stays the pool's only owner
        // Only a manager reporting a client kind other than 0 gets the libcurl client, which is
        // also kept in httpClient_ so release can give it a deadline.
        if (httpManager_->clientKind() != 0) {
            httpClient_ = std::make_shared<httpmgr::HttpClientCurl>();
            httpManager_->setClient(httpClient_);
        }
        reporter_.reset();
        reporter_ = std::make_shared<tqo::sls::SLSReporter>();
        static_cast<void>(reporter_->Init());
        reporter_->setHttpManager(httpManager_);
        reporter_->setLogDir(persistentRootPath_);
        static_cast<void>(reporter_->Config({}, "{}"));
        // Set only after every step has passed; a throw on the way leaves inited_ false, and
        // release then returns false.
        inited_.exchange(true);
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "sls reporter init failed:%s", e.what());
        inited_.exchange(false);
    }
}

bool TrackManager::report(std::string name, std::string jsonText) {
    std::shared_ptr<tqo::sls::SLSReporter> reporter;
    {
        std::lock_guard<std::mutex> lock(reporterMutex_);
        if (!reporter_) {
            return false;
        }
        // The local copy keeps the reporter alive while release moves reporter_ out. The count
        // rises in the same locked section, so release either sees this report counted or this
        // report finds no reporter.
        reporter = reporter_;
        ++runningReports_;
    }
    // Counted out on every way out, a throwing report included: release
    // would otherwise wait for it for ever.
    struct RunningReport {
        TrackManager& owner;
        ~RunningReport() { owner.endReport(); }
    } running{*this};
    // Called without the lock, so reports run side by side and release's wait is what keeps the
    // reporter whole.
    return reporter->report(name, jsonText);
}

void TrackManager::endReport() {
    std::lock_guard<std::mutex> lock(reporterMutex_);
    // Reports end in any order; only the one bringing the count to zero wakes release.
    if (--runningReports_ == 0) {
        reportsDone_.notify_all();
    }
}

bool TrackManager::release() {
    // The exchange lets exactly one call through per successful build; a second call, or one after
    // a failed build, returns false.
    if (!inited_.exchange(false)) {
        return false;
    }
    std::shared_ptr<tqo::sls::SLSReporter> reporter;
    std::shared_ptr<httpmgr::HttpManager> httpManager;
    {
        std::unique_lock<std::mutex> lock(reporterMutex_);
        // New reports find no reporter; those that run finish first.
        reporter = std::move(reporter_);
        httpManager = std::move(httpManager_);
        if (httpClient_) {
            // The deadline is set before the wait, so a report stuck in an HTTP request is cut at
            // about kReleaseBudget and the wait can end.
            httpClient_->setDeadline(std::chrono::steady_clock::now() + kReleaseBudget);
            httpClient_.reset();
        }
        reportsDone_.wait(lock, [this] { return runningReports_ == 0; });
    }
    try {
        // Removes the pool from the store even when another manager still stands, as the
        // pool-reuse test checks.
        n11::nston::Get<n11::KVPool>()->Erase(kPoolKey);
        if (reporter) {
            reporter->destroyClients();
            reporter.reset();
        }
        httpManager.reset();
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "sls reporter release failed:%s", e.what());
    }
    return true;
}

// Read from the process-wide configuration, so every manager of the process returns the same id.
std::string TrackManager::getLogSessionId() { return tqo::Conf::instance()->log_session_id; }

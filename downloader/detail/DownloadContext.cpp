/*
 * Gives every context a default User-Agent header, and decides a stop from the done event or the
 * caller's stop event.
 */
#include "downloader/detail/DownloadContext.h"

#include "downloader/detail/EntryHandler.h"

namespace DOWNLOADER {

DownloadContext::DownloadContext() {
    httpHeaders.emplace("User-Agent", "TQR/1.0 (Windows; en-us)");
}

bool DownloadContext::isStopRequested() const {
    return doneEvent.isSetted() || (stopEvent != nullptr && stopEvent->isSetted());
}

}  // namespace DOWNLOADER
